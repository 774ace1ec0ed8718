// The floating panel of one meeting window and the meeting page it shows, attached to the session
// like every meeting page. The page's close and minimise requests act on the panel; closing
// detaches the page and lets go of both; a panel still open when this goes closes with it,
// unheard. It knows the session's owner weakly: the owner keeps the window, so an open window must
// not keep the owner. The analysis, standalone and companion windows each keep one, with their own
// sizes, traits, entry, drag strip and intents. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo {
class WindowCollapseController;
}

namespace nuvlo::platform {
class Window;
struct WindowTraits;
} // namespace nuvlo::platform

namespace nuvlo::meeting {

class MeetingAssistantWebView;
class MeetingPageAttachment;
class MeetingSessionCoordinator;

class MeetingWindowPage {
public:
    struct Layout {
        const char* title;
        platform::Size contentSize;
        // Collapsed, before text scaling.
        platform::Size compactSize;
        // Along the page's top; the widths at either end are left to the page's own controls.
        double dragStripHeight;
        double dragStripLeadingWidth;
        double dragStripTrailingWidth;
        // None where the window keeps its minimum itself.
        std::optional<platform::Size> minimumSize;
    };
    // The traits of the panel from its own.
    using Traits = std::function<platform::WindowTraits(platform::WindowTraits)>;
    // What closing lets go of, for the window to release now or on a later turn.
    struct Released {
        std::shared_ptr<MeetingAssistantWebView> page;
        std::shared_ptr<platform::Window> window;
    };

    MeetingWindowPage(std::shared_ptr<MeetingSessionCoordinator> coordinator, Layout layout);
    ~MeetingWindowPage();
    MeetingWindowPage(const MeetingWindowPage&) = delete;
    MeetingWindowPage& operator=(const MeetingWindowPage&) = delete;

    // A resizable floating borderless panel of the content size at the origin, with the reveal
    // reporter the pages expect; `willClose` runs when it starts to close.
    void makePanel(const Traits& traits, std::function<void()> willClose);
    // The page of `entry`, filling the panel, with its drag strip; a collapse request goes to
    // `onToggleCollapse`. Not yet attached.
    void makePage(const std::string& entry, std::function<void(bool collapsed)> onToggleCollapse);
    // Attaching makes the session when there is none; the page asks for its snapshot when ready.
    void attach(std::function<void()> onReady = {});
    // Puts the page in the panel, centred, with its chrome and its collapse.
    void present();
    void raise();
    // Collapses or expands the panel, the drag strip put back `stripHeight` high with the layout's
    // widths, its trailing end `collapsedTrailingWidth` while collapsed.
    void setCollapsed(bool collapsed, double stripHeight, double collapsedTrailingWidth);
    bool isCollapsed() const;
    // Detaches the page (the last page to leave ends the session) and lets go of the page and the
    // panel.
    Released close();

    const Layout& layout() const { return layout_; }
    std::shared_ptr<MeetingSessionCoordinator> coordinator() const { return coordinator_.lock(); }
    // None until made, and again once closed.
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<MeetingAssistantWebView>& page() const { return page_; }
    const MeetingPageAttachment* attachment() const { return attachment_.get(); }
    const WindowCollapseController* collapseController() const { return collapseController_.get(); }

private:
    std::weak_ptr<MeetingSessionCoordinator> coordinator_;
    Layout layout_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<MeetingAssistantWebView> page_;
    std::unique_ptr<MeetingPageAttachment> attachment_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    runtime::Subscription windowEvents_;
};

} // namespace nuvlo::meeting
