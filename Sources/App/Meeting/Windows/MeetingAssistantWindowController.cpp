#include "App/Meeting/Windows/MeetingAssistantWindowController.h"

#include <algorithm>

#include "App/Meeting/Recorder/LiveTranscriptionLayoutPolicy.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::meeting {

namespace {

using StandaloneLayout = LiveTranscriptionLayoutPolicy;

double baseMinimumWidth(bool sidebarCollapsed)
{
    return sidebarCollapsed ? StandaloneLayout::minimumWidthSidebarCollapsed : StandaloneLayout::minimumWidthWithSidebar;
}

// Floating on every Space beside full-screen windows, outside the window cycle, key whenever asked;
// nothing of the panel's own traits is kept.
platform::WindowTraits standaloneMeetingTraits(platform::WindowTraits)
{
    auto traits = floatingPanelTraits();
    traits.becomesKeyOnlyIfNeeded = false;
    traits.collectionBehavior.stationary = false;
    return traits;
}

// The panel's screen, else the main screen, else the panel itself.
platform::Rect usableFrame(const platform::Window& panel)
{
    if (const auto screen = panel.screen())
        return screen->visibleFrame;
    if (const auto main = platform::environment().windows->mainScreen())
        return main->visibleFrame;
    return panel.frame();
}

// Grows to the right within the usable area, moving left where the right edge would leave it;
// shrinks from the right, never below the base minimum unless it is narrower already.
platform::Rect companionFrame(const platform::Rect& frame, const platform::Rect& visible, double delta, double base)
{
    auto target = frame;
    if (delta >= 0) {
        target.size.width = std::min(frame.size.width + delta, std::max(visible.size.width, frame.size.width));
        if (target.maxX() > visible.maxX())
            target.origin.x = std::max(visible.minX(), visible.maxX() - target.size.width);
    } else {
        target.size.width = std::max(frame.size.width + delta, std::min(frame.size.width, base));
    }
    return target;
}

} // namespace

std::shared_ptr<MeetingAssistantWindowController> MeetingAssistantWindowController::make(
    std::shared_ptr<MeetingSessionCoordinator> coordinator)
{
    return std::shared_ptr<MeetingAssistantWindowController>(new MeetingAssistantWindowController(std::move(coordinator)));
}

MeetingAssistantWindowController::MeetingAssistantWindowController(std::shared_ptr<MeetingSessionCoordinator> coordinator)
    : host_(std::move(coordinator), layout)
{
}

void MeetingAssistantWindowController::show()
{
    if (const auto& panel = host_.window()) {
        if (panel->isMiniaturized())
            panel->deminiaturize();
        panel->makeKeyAndOrderFront();
        return;
    }
    const auto coordinator = host_.coordinator();
    if (!coordinator)
        return;
    makePanel();
    applySidebarMinimumSize(sidebarCollapsed());
    makePage();
    host_.attach();
    // This first refresh reaches a page not yet loaded; its ready message gets the data.
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    followSidebar(*coordinator);
    host_.present();
    host_.page()->loadContent();
    host_.window()->makeKeyAndOrderFront();
    // Attached before the board's copy detaches, so the session goes on.
    MeetingPresentationCoordinator::shared().setStandaloneVisible(true);
}

void MeetingAssistantWindowController::makePanel()
{
    std::weak_ptr<MeetingAssistantWindowController> weak = weak_from_this();
    host_.makePanel(standaloneMeetingTraits, [weak] {
        if (auto self = weak.lock())
            self->teardown();
    });
    const auto& panel = host_.window();
    panel->setShouldCloseHandler([] { return true; });
    panel->setWillResizeHandler([weak](platform::Size proposed) {
        auto self = weak.lock();
        return self ? self->windowWillResize(proposed) : proposed;
    });
}

void MeetingAssistantWindowController::makePage()
{
    std::weak_ptr<MeetingAssistantWindowController> weak = weak_from_this();
    host_.makePage(MeetingAssistantWebView::meetingEntry, [weak](bool collapsed) {
        if (auto self = weak.lock())
            self->applyCollapse(collapsed);
    });
    host_.page()->onCompanionPaneExtent = [weak](double extent) {
        if (auto self = weak.lock())
            self->applyCompanionPaneExtent(extent);
    };
}

void MeetingAssistantWindowController::followSidebar(const MeetingSessionCoordinator& coordinator)
{
    const auto& model = coordinator.viewModel();
    if (!model)
        return;
    std::weak_ptr<MeetingAssistantWindowController> weak = weak_from_this();
    sidebarStateCancellable_ = model->isSidebarCollapsed.subscribe([weak](bool collapsed) {
        if (auto self = weak.lock())
            self->applySidebarMinimumSize(collapsed);
    });
}

void MeetingAssistantWindowController::refreshAppearance()
{
    const auto coordinator = host_.coordinator();
    const auto* attachment = host_.attachment();
    if (attachment && coordinator && coordinator->bridgePublisher())
        coordinator->bridgePublisher()->sendSnapshot(attachment->token());
}

bool MeetingAssistantWindowController::sidebarCollapsed() const
{
    const auto coordinator = host_.coordinator();
    const auto model = coordinator ? coordinator->viewModel() : nullptr;
    return model && model->isSidebarCollapsed.get();
}

double MeetingAssistantWindowController::minimumWidth(bool sidebarCollapsed) const
{
    return baseMinimumWidth(sidebarCollapsed) + std::max(0.0, companionGrowth_);
}

void MeetingAssistantWindowController::applyCollapse(bool collapsed)
{
    // The strip keeps the height the page's header gave it.
    const auto& page = host_.page();
    const auto strip = page ? page->dragArea() : nullptr;
    host_.setCollapsed(collapsed, strip ? strip->frame().size.height : layout.dragStripHeight,
                       collapsedDragStripTrailingWidth);
}

void MeetingAssistantWindowController::applyCompanionPaneExtent(double extent)
{
    const auto& panel = host_.window();
    if (!panel || isCollapsed())
        return;
    const double previous = companionGrowth_;
    const bool sidebar = sidebarCollapsed();
    const auto frame = panel->frame();
    const auto target = companionFrame(frame, usableFrame(*panel), extent - previous, baseMinimumWidth(sidebar));
    const double targetGrowth = std::max(0.0, previous + target.size.width - frame.size.width);
    if (target == frame) {
        companionGrowth_ = targetGrowth;
        applySidebarMinimumSize(sidebar);
        return;
    }
    // The minimum must not hold back a shrinking frame; it catches up when the animation ends.
    companionGrowth_ = std::min(targetGrowth, previous);
    applySidebarMinimumSize(sidebar);
    std::weak_ptr<MeetingAssistantWindowController> weak = weak_from_this();
    panel->animateFrame(
        target, companionResizeDuration,
        [weak, targetGrowth] {
            auto self = weak.lock();
            if (!self)
                return;
            self->companionGrowth_ = targetGrowth;
            self->applySidebarMinimumSize(self->sidebarCollapsed());
        },
        companionResizeTiming);
}

void MeetingAssistantWindowController::applySidebarMinimumSize(bool sidebarCollapsed)
{
    const auto& panel = host_.window();
    if (!panel || isCollapsed())
        return;
    const double width = minimumWidth(sidebarCollapsed);
    auto limits = panel->sizeLimits();
    limits.minSize = {width, StandaloneLayout::minimumHeight};
    limits.contentMinSize = limits.minSize;
    panel->setSizeLimits(limits);
    const auto frame = panel->frame();
    if (!sidebarCollapsed && width > frame.size.width)
        panel->setFrame({frame.origin, {width, frame.size.height}});
}

platform::Size MeetingAssistantWindowController::windowWillResize(platform::Size proposed) const
{
    if (isCollapsed())
        return proposed;
    const auto size =
        StandaloneLayout::constrainedExpandedSize({proposed.width, proposed.height}, sidebarCollapsed(), companionGrowth_);
    return {size.width, size.height};
}

void MeetingAssistantWindowController::teardown()
{
    // The coordinator lets go of this controller in onClosed.
    const auto self = shared_from_this();
    // The board embeds its copy again before this page leaves, so the session goes on.
    MeetingPresentationCoordinator::shared().setStandaloneVisible(false);
    host_.close();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    sidebarStateCancellable_ = {};
    companionGrowth_ = 0;
    if (const auto closed = std::move(onClosed))
        closed();
}

} // namespace nuvlo::meeting
