// The "Rirezuduz Ididevodi" window: a narrow floating panel showing the meeting's companion page,
// attached to the session like every meeting page. Its owner learns from `onReady` each time the
// page reports ready and from `onClosed`, called last, when the window has closed; a later show()
// after that is the owner's to make on a new controller. It knows the coordinator weakly; a window
// still open when its controller goes closes with it. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "App/Meeting/Windows/MeetingWindowPage.h"

namespace nuvlo::meeting {

class MeetingCompanionWebWindowController : public std::enable_shared_from_this<MeetingCompanionWebWindowController> {
public:
    static constexpr MeetingWindowPage::Layout layout{.title = "Rirezuduz Ididevodi",
                                                      .contentSize = {420, 680},
                                                      .compactSize = {280, 64},
                                                      .dragStripHeight = 44,
                                                      .dragStripLeadingWidth = 90,
                                                      .dragStripTrailingWidth = 76,
                                                      .minimumSize = platform::Size{340, 420}};

    static std::shared_ptr<MeetingCompanionWebWindowController> make(std::shared_ptr<MeetingSessionCoordinator> coordinator);

    std::function<void()> onReady;
    std::function<void()> onClosed;

    // Makes the window and attaches its page the first time; afterwards only raises it. Nothing
    // without the session's owner.
    void show();

    // None until shown and after the window has closed.
    const std::shared_ptr<platform::Window>& window() const { return host_.window(); }
    const std::shared_ptr<MeetingAssistantWebView>& page() const { return host_.page(); }
    bool isCollapsed() const { return host_.isCollapsed(); }

private:
    explicit MeetingCompanionWebWindowController(std::shared_ptr<MeetingSessionCoordinator> coordinator);

    void windowWillClose();

    MeetingWindowPage host_;
};

} // namespace nuvlo::meeting
