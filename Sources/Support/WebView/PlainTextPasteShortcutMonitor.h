// Command-Shift-V anywhere in the application: pastes the clipboard's plain text into an editable
// native text view (the key goes no further), or inserts it into the focused field of a page (the
// key goes on to the page, which cancels its default). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/KeyEvents.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {
class View;
class WebView;
} // namespace nuvlo::platform

namespace nuvlo {

class PlainTextPasteShortcutMonitor {
public:
    // Installs the key-down monitor once.
    void start();
    void stop();
    bool isStarted() const { return eventMonitor_.isActive(); }

    // The nearest web view that holds the responder, the responder itself included.
    static std::shared_ptr<platform::WebView> enclosingWebView(const std::shared_ptr<platform::View>& responder);
    // Calls the page's `insert`; the completion gets its Boolean answer, false for anything else.
    static void insertPlainText(const std::string& text, const std::shared_ptr<platform::WebView>& webView,
                                std::function<void(bool)> completion = {});

private:
    std::optional<platform::KeyEvent> handleKeyDown(const platform::KeyEvent& event);

    runtime::Subscription eventMonitor_;
};

} // namespace nuvlo
