// The "Rirezuduz Ididevodi" window: a narrow floating panel showing the meeting's companion page,
// attached to the session like every meeting page. Its owner learns from `onReady` each time the
// page reports ready and from `onClosed`, called last, when the window has closed; a later show()
// after that is the owner's to make on a new controller. It knows the coordinator weakly; a window
// still open when its controller goes closes with it. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo {
class WindowCollapseController;
}

namespace nuvlo::platform {
class Window;
}

namespace nuvlo::meeting {

class MeetingAssistantWebView;
class MeetingPageAttachment;
class MeetingSessionCoordinator;

class MeetingCompanionWebWindowController : public std::enable_shared_from_this<MeetingCompanionWebWindowController> {
public:
    static constexpr const char* windowTitle = "Rirezuduz Ididevodi";
    static constexpr platform::Size initialContentSize{420, 680};
    static constexpr platform::Size minimumSize{340, 420};
    static constexpr platform::Size compactSize{280, 64};
    static constexpr double dragAreaHeight = 44;
    static constexpr double dragAreaLeadingWidth = 90;
    static constexpr double dragAreaTrailingWidth = 76;

    static std::shared_ptr<MeetingCompanionWebWindowController> make(std::shared_ptr<MeetingSessionCoordinator> coordinator);
    ~MeetingCompanionWebWindowController();

    std::function<void()> onReady;
    std::function<void()> onClosed;

    // Makes the window and attaches its page the first time; afterwards only raises it. Nothing
    // without the session's owner.
    void show();

    // None until shown and after the window has closed.
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<MeetingAssistantWebView>& page() const { return page_; }
    bool isCollapsed() const;

private:
    explicit MeetingCompanionWebWindowController(std::shared_ptr<MeetingSessionCoordinator> coordinator);

    void makeWindow();
    void connectPage(std::shared_ptr<MeetingSessionCoordinator> coordinator);
    void raise();
    void applyCollapse(bool collapsed);
    void windowWillClose();

    std::weak_ptr<MeetingSessionCoordinator> coordinator_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<MeetingAssistantWebView> page_;
    std::unique_ptr<MeetingPageAttachment> attachment_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    runtime::Subscription windowEvents_;
};

} // namespace nuvlo::meeting
