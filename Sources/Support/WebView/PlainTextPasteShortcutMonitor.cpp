#include "Support/WebView/PlainTextPasteShortcutMonitor.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "Platform/JSON/JSONWriter.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/TextView.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/TextChecks.h"
#include "Support/WebView/PageFunctionCalls.h"

namespace nuvlo {

using platform::KeyModifiers;

namespace {

bool isPlainTextPasteKey(const platform::KeyEvent& event)
{
    constexpr auto watched = KeyModifiers::shift | KeyModifiers::control | KeyModifiers::option | KeyModifiers::command;
    return (event.modifiers & watched) == (KeyModifiers::shift | KeyModifiers::command) &&
           boost::algorithm::to_lower_copy(event.charactersIgnoringModifiers) == "v";
}

boost::asio::awaitable<void> runInsert(std::shared_ptr<platform::WebView> webView, std::string script,
                                       std::function<void(bool)> completion)
{
    bool inserted = false;
    try {
        const auto result = co_await evaluateInPage(std::move(webView), std::move(script));
        inserted = result.is_bool() && result.get_bool();
    } catch (const std::exception&) {
    }
    if (completion)
        completion(inserted);
}

} // namespace

void PlainTextPasteShortcutMonitor::start()
{
    if (eventMonitor_.isActive())
        return;
    // The token goes with this object, so the monitor never outlives it.
    eventMonitor_ = platform::environment().keyEvents->addLocalMonitor(
        platform::KeyEventType::keyDown, [this](const platform::KeyEvent& event) { return handleKeyDown(event); });
}

void PlainTextPasteShortcutMonitor::stop() { eventMonitor_.cancel(); }

std::optional<platform::KeyEvent> PlainTextPasteShortcutMonitor::handleKeyDown(const platform::KeyEvent& event)
{
    if (!isPlainTextPasteKey(event))
        return event;
    auto& environment = platform::environment();
    auto keyWindow = environment.windows->keyWindow();
    auto responder = keyWindow ? keyWindow->firstResponder() : nullptr;
    if (auto textView = std::dynamic_pointer_cast<platform::TextView>(responder); textView && textView->isEditable()) {
        textView->pasteAsPlainText();
        return std::nullopt;
    }
    if (auto webView = enclosingWebView(responder))
        if (auto text = environment.pasteboard->data(platform::PasteboardType::plainText))
            insertPlainText(*text, webView);
    return event;
}

std::shared_ptr<platform::WebView> PlainTextPasteShortcutMonitor::enclosingWebView(
    const std::shared_ptr<platform::View>& responder)
{
    for (auto view = responder; view; view = view->superview())
        if (auto webView = std::dynamic_pointer_cast<platform::WebView>(view))
            return webView;
    return nullptr;
}

void PlainTextPasteShortcutMonitor::insertPlainText(const std::string& text,
                                                    const std::shared_ptr<platform::WebView>& webView,
                                                    std::function<void(bool)> completion)
{
    if (!isValidUTF8(text)) {
        if (completion)
            completion(false);
        return;
    }
    std::string script = "window.__nuvloPlainTextPaste && window.__nuvloPlainTextPaste.insert(" +
                         json::write(boost::json::value(text)) + ");";
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(),
                          runInsert(webView, std::move(script), std::move(completion)), boost::asio::detached);
}

} // namespace nuvlo
