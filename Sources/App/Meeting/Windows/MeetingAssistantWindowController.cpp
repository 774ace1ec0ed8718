#include "App/Meeting/Windows/MeetingAssistantWindowController.h"

#include <algorithm>

#include "App/Meeting/Recorder/LiveTranscriptionLayoutPolicy.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/ClosableBorderlessPanel.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::meeting {

namespace {

using StandaloneLayout = LiveTranscriptionLayoutPolicy;

double baseMinimumWidth(bool sidebarCollapsed)
{
    return sidebarCollapsed ? StandaloneLayout::minimumWidthSidebarCollapsed : StandaloneLayout::minimumWidthWithSidebar;
}

// Every assignment tells the board, which embeds or drops its copy of the page.
void announceStandaloneVisible(bool visible)
{
    auto& presentation = MeetingPresentationCoordinator::shared();
    presentation.isStandaloneVisible = visible;
    presentation.notifyObservers();
}

// Floating on every Space beside full-screen windows, outside the window cycle, key whenever asked.
platform::WindowTraits standaloneMeetingTraits()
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
    : coordinator_(std::move(coordinator))
{
}

MeetingAssistantWindowController::~MeetingAssistantWindowController()
{
    windowEvents_ = {};
    if (panel_)
        panel_->close();
}

bool MeetingAssistantWindowController::isCollapsed() const
{
    return collapseController_ && collapseController_->isCollapsed();
}

void MeetingAssistantWindowController::show()
{
    if (panel_) {
        if (panel_->isMiniaturized())
            panel_->deminiaturize();
        panel_->makeKeyAndOrderFront();
        return;
    }
    const auto coordinator = coordinator_.lock();
    if (!coordinator)
        return;
    makePanel();
    applySidebarMinimumSize(sidebarCollapsed());
    makePage();
    // Attaching makes the session when there is none; the page asks for its snapshot when ready.
    attachment_ = std::make_unique<MeetingPageAttachment>(coordinator, page_);
    // This first refresh reaches a page not yet loaded; its ready message gets the data.
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    followSidebar(*coordinator);
    panel_->addWebView(page_->webView());
    WebKitWindowChromeAppearance::apply(panel_);
    panel_->center();
    collapseController_ = std::make_unique<WindowCollapseController>(panel_, compactSize, initialContentSize);
    page_->loadContent();
    panel_->makeKeyAndOrderFront();
    // Attached before the board's copy detaches, so the session goes on.
    announceStandaloneVisible(true);
}

void MeetingAssistantWindowController::makePanel()
{
    panel_ = ClosableBorderlessPanel::make(*platform::environment().windows, {{0, 0}, initialContentSize});
    panel_->setResizable(true);
    panel_->setTitle(windowTitle);
    panel_->setLevel(platform::WindowLevel::floating);
    panel_->setTraits(standaloneMeetingTraits());
    if (!BlueprintRevealVisibilityReporter::installedReporter(*panel_))
        BlueprintRevealVisibilityReporter::attach(panel_);
    panel_->setShouldCloseHandler([] { return true; });
    std::weak_ptr<MeetingAssistantWindowController> weak = weak_from_this();
    panel_->setWillResizeHandler([weak](platform::Size proposed) {
        auto self = weak.lock();
        return self ? self->windowWillResize(proposed) : proposed;
    });
    windowEvents_ = panel_->observe([weak](platform::WindowEvent event) {
        if (event != platform::WindowEvent::willClose)
            return;
        if (auto self = weak.lock())
            self->teardown();
    });
}

void MeetingAssistantWindowController::makePage()
{
    page_ = MeetingAssistantWebView::make({MeetingAssistantWebView::meetingEntry, false},
                                          WebViewBackendAccess::defaultOptions());
    const auto& view = page_->webView();
    view->setFrame(panel_->contentView()->bounds());
    view->setAutoresizing({true, true});
    page_->installDragArea(dragStripHeight, dragStripLeadingWidth, dragStripTrailingWidth);
    connectPage();
}

void MeetingAssistantWindowController::connectPage()
{
    std::weak_ptr<MeetingAssistantWindowController> weak = weak_from_this();
    page_->onClose = [weak] {
        if (auto self = weak.lock(); self && self->panel_)
            self->panel_->close();
    };
    page_->onMinimize = [weak] {
        if (auto self = weak.lock(); self && self->panel_)
            self->panel_->miniaturize();
    };
    page_->onToggleCollapse = [weak](bool collapsed) {
        if (auto self = weak.lock())
            self->applyCollapse(collapsed);
    };
    page_->onCompanionPaneExtent = [weak](double extent) {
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
    const auto coordinator = coordinator_.lock();
    if (attachment_ && coordinator && coordinator->bridgePublisher())
        coordinator->bridgePublisher()->sendSnapshot(attachment_->token());
}

bool MeetingAssistantWindowController::sidebarCollapsed() const
{
    const auto coordinator = coordinator_.lock();
    const auto model = coordinator ? coordinator->viewModel() : nullptr;
    return model && model->isSidebarCollapsed.get();
}

double MeetingAssistantWindowController::minimumWidth(bool sidebarCollapsed) const
{
    return baseMinimumWidth(sidebarCollapsed) + std::max(0.0, companionGrowth_);
}

void MeetingAssistantWindowController::applyCollapse(bool collapsed)
{
    if (page_) {
        const auto& strip = page_->dragArea();
        page_->installDragArea(strip ? strip->frame().size.height : dragStripHeight, dragStripLeadingWidth,
                               collapsed ? collapsedDragStripTrailingWidth : dragStripTrailingWidth);
    }
    if (collapseController_)
        collapseController_->setCollapsed(collapsed);
}

void MeetingAssistantWindowController::applyCompanionPaneExtent(double extent)
{
    if (!panel_ || isCollapsed())
        return;
    const double previous = companionGrowth_;
    const bool sidebar = sidebarCollapsed();
    const auto frame = panel_->frame();
    const auto target = companionFrame(frame, usableFrame(*panel_), extent - previous, baseMinimumWidth(sidebar));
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
    panel_->animateFrame(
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
    if (!panel_ || isCollapsed())
        return;
    const double width = minimumWidth(sidebarCollapsed);
    auto limits = panel_->sizeLimits();
    limits.minSize = {width, StandaloneLayout::minimumHeight};
    limits.contentMinSize = limits.minSize;
    panel_->setSizeLimits(limits);
    const auto frame = panel_->frame();
    if (!sidebarCollapsed && width > frame.size.width)
        panel_->setFrame({frame.origin, {width, frame.size.height}});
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
    announceStandaloneVisible(false);
    if (auto attachment = std::exchange(attachment_, nullptr))
        attachment->detach();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    page_.reset();
    sidebarStateCancellable_ = {};
    collapseController_.reset();
    companionGrowth_ = 0;
    panel_.reset();
    if (const auto closed = std::move(onClosed))
        closed();
}

} // namespace nuvlo::meeting
