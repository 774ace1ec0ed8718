// The standalone meeting window "Vuvorediz": a floating, transparent panel holding the meeting
// page, attached to the session from show() until it closes. While it is showing the board keeps
// no copy of the page. It collapses to a strip and back, keeps its minimum width in step with the
// page's history sidebar, widens itself (animated) for the page's companion pane, holds a user
// resize at that minimum, and resends a full snapshot when the appearance changes. Made and kept
// by the coordinator, which it knows weakly, and dropped once it has closed; a window still open
// when its controller goes closes with it. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "App/Meeting/Windows/MeetingWindowPage.h"
#include "Platform/AnimationTiming.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::meeting {

class MeetingAssistantWindowController final : public AppearanceRefreshable,
                                               public std::enable_shared_from_this<MeetingAssistantWindowController> {
public:
    static constexpr MeetingWindowPage::Layout layout{.title = "Vuvorediz",
                                                      .contentSize = {920, 640},
                                                      .compactSize = {300, 70},
                                                      .dragStripHeight = 56,
                                                      .dragStripLeadingWidth = 90,
                                                      .dragStripTrailingWidth = 76,
                                                      // Follows the history sidebar and the companion pane.
                                                      .minimumSize = std::nullopt};
    static constexpr double collapsedDragStripTrailingWidth = 128;
    static constexpr runtime::Duration companionResizeDuration = std::chrono::milliseconds(400);
    static constexpr platform::AnimationTiming companionResizeTiming{0.2, 0.8, 0.2, 1.0};

    // Nothing is shown yet.
    static std::shared_ptr<MeetingAssistantWindowController> make(std::shared_ptr<MeetingSessionCoordinator> coordinator);

    // Makes the window and attaches its page; once made, only brings it forward.
    void show();
    // A full snapshot carries the current theme; nothing while detached.
    void refreshAppearance() override;

    // Runs last when the window has closed.
    std::function<void()> onClosed;

    // None until shown, and again once closed.
    const std::shared_ptr<platform::Window>& panel() const { return host_.window(); }
    const std::shared_ptr<MeetingAssistantWebView>& page() const { return host_.page(); }
    // How much wider than its base minimum the window has been made for the companion pane.
    double companionGrowth() const { return companionGrowth_; }
    bool isCollapsed() const { return host_.isCollapsed(); }

private:
    explicit MeetingAssistantWindowController(std::shared_ptr<MeetingSessionCoordinator> coordinator);

    void makePanel();
    // The page with its drag strip and window callbacks, not yet attached.
    void makePage();
    void followSidebar(const MeetingSessionCoordinator& coordinator);
    bool sidebarCollapsed() const;
    double minimumWidth(bool sidebarCollapsed) const;
    void applyCollapse(bool collapsed);
    void applyCompanionPaneExtent(double extent);
    void applySidebarMinimumSize(bool sidebarCollapsed);
    platform::Size windowWillResize(platform::Size proposed) const;
    void teardown();

    MeetingWindowPage host_;
    runtime::Subscription sidebarStateCancellable_;
    double companionGrowth_ = 0;
};

} // namespace nuvlo::meeting
