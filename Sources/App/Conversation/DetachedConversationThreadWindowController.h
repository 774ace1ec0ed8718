// The window of one conversation pulled out of the board or the widget: the conversation page in
// thread presentation, visible from the start, collapsing to its header. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Geometry.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class NuvloBoardWebView;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class DetachedConversationThreadWindowController final
    : public AppearanceRefreshable,
      public std::enable_shared_from_this<DetachedConversationThreadWindowController> {
public:
    static constexpr platform::Size compactSize{300, 64};

    DetachedConversationThreadWindowController(std::string conversationId, platform::Rect initialFrame,
                                               std::function<void(const std::string&)> onDismiss);
    ~DetachedConversationThreadWindowController() override;

    // Builds and shows the window; called once.
    void show();
    void bringToFront();
    void refreshAppearance() override;
    // Closes the window; its close takes the page down and reports the conversation dismissed.
    void dismiss();

    const std::string& conversationId() const { return conversationId_; }
    const std::shared_ptr<platform::Window>& window() const { return window_.window(); }
    const std::shared_ptr<NuvloBoardWebView>& host() const { return host_; }
    WindowCollapseController* collapseController() const { return collapseController_.get(); }

private:
    void windowClosed();

    std::string conversationId_;
    platform::Rect initialFrame_;
    std::function<void(const std::string&)> onDismiss_;
    std::shared_ptr<NuvloBoardWebView> host_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    PageWindowHost window_;
};

} // namespace nuvlo
