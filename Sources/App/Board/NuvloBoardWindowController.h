// The board's floating window: the main board, or one board tab detached into a window of its own.
// It builds the window and its page on show, fades the page in once it is ready, collapses to its
// header, tells the main board page which tabs are detached, and takes everything down on close.
// Main thread only; the owner keeps it in a shared pointer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

class NuvloBoardWindowController final : public AppearanceRefreshable,
                                         public std::enable_shared_from_this<NuvloBoardWindowController> {
public:
    static constexpr double collapsedHeaderHeight = 68;
    static constexpr double collapsedHeaderWidth = 300;
    static constexpr platform::Size contentSize{1120, 720};

    explicit NuvloBoardWindowController(std::optional<std::string> detachedTabId = std::nullopt);
    ~NuvloBoardWindowController() override;

    // Brings the window forward, building it and its page first when there is none or it is closing.
    void show();
    // Closes the window; its close releases the page, then reports the window closed.
    void dismiss();
    void setCollapsed(bool collapsed);
    // The main board page learns which tabs have their own window.
    void setDetachedTabIds(const std::vector<std::string>& tabIds);
    void refreshAppearance() override;

    static std::string windowTitle(const std::optional<std::string>& detachedTabId);
    // The visible frame of the first screen whose frame holds the pointer, for a detached tab; none
    // for the main board or when no screen holds it.
    static std::optional<platform::Rect> screenFrame(const std::optional<std::string>& detachedTabId,
                                                     platform::Point mouseLocation,
                                                     const std::vector<std::pair<platform::Rect, platform::Rect>>& screenFrames);
    void centerPanel(platform::Window& window, platform::Size size) const;

    std::function<void()> onWindowClosed;
    std::function<void(const std::string& tabId)> onDetachTabRequested;
    std::function<void(const std::string& tabId)> onBringTabToFrontRequested;
    std::function<void(const std::string& meetingId)> onOpenMeetingWorkspaceRequested;

    const std::optional<std::string>& detachedTabId() const { return detachedTabId_; }
    const std::shared_ptr<platform::Window>& panel() const { return window_.window(); }
    const std::shared_ptr<NuvloBoardWebView>& webViewHost() const { return webViewHost_; }
    WindowCollapseController* collapseController() const { return collapseController_.get(); }

private:
    void build();
    void wireWebView(NuvloBoardWebView& host);
    void windowClosed();

    std::optional<std::string> detachedTabId_;
    std::shared_ptr<NuvloBoardWebView> webViewHost_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    PageWindowHost window_;
};

} // namespace nuvlo
