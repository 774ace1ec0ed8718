#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <boost/json/object.hpp>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWebView.h"
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "Platform/FilePanels.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Popover.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/UUIDText.h"
#include "Support/Appearance/TextScaleStep.h"
#include "Support/UnicodeText.h"
#include "Support/WebView/PageChangeThrottle.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowChromeCollapse.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

constexpr double capturePanelMargin = 20;
constexpr platform::Size capturePanelCompactSize{200, 44};

// The text scale's step, never below 1: the panel grows with large text but never shrinks.
double capturePanelScale() { return std::max(TextScaleStep::snapped(AestheticSystem::user().textScale), 1.0); }

platform::Size scaledCapturePanelSize(platform::Size size)
{
    const double scale = capturePanelScale();
    return {std::round(size.width * scale), std::round(size.height * scale)};
}

bool capturePanelOverlaps(const platform::Rect& a, const platform::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool withinOnePoint(platform::Size a, platform::Size b)
{
    return std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1;
}

AgentTaskInputModality preferredCaptureModality()
{
    const auto modality = getCachedAgentTaskSettings(AgentTaskResultPageServices::installed().client()).defaultInputModality;
    return lowercased(modality) == "text" ? AgentTaskInputModality::text : AgentTaskInputModality::voice;
}

} // namespace

AgentTaskCaptureInputWindowController::AgentTaskCaptureInputWindowController() = default;

AgentTaskCaptureInputWindowController::~AgentTaskCaptureInputWindowController()
{
    subscriptions_.clear();
    tasks_.close();
}

std::weak_ptr<AgentTaskCaptureInputWindowController>& AgentTaskCaptureInputWindowController::activeController()
{
    static std::weak_ptr<AgentTaskCaptureInputWindowController> active;
    return active;
}

bool AgentTaskCaptureInputWindowController::consumeBackendAcknowledgment(runtime::TimePoint now)
{
    auto controller = activeController().lock();
    if (!controller)
        return false;
    const auto deadline = std::exchange(controller->acknowledgementDeadline, std::nullopt);
    return deadline && now <= *deadline;
}

void AgentTaskCaptureInputWindowController::show(std::optional<std::string> agentTaskId)
{
    if (panel_)
        return;
    agentTaskId_ = std::move(agentTaskId);
    const auto modality = preferredCaptureModality();
    if (!viewModel)
        viewModel = AgentTaskCaptureViewModel::make(AgentTaskCaptureViewModel::applicationServices());
    // The request and the widget name one task, and its failures are announced under it.
    viewModel->preGeneratedAgentTaskId = agentTaskId_ ? *agentTaskId_ : newUUIDText();
    viewModel->pendingInitialModality = modality;
    hostWebView_ = AgentTaskCaptureInputWebView::make();
    makePanel(modality == AgentTaskInputModality::text);
    isShowing_ = true;
    activeController() = weak_from_this();
    wireModel();
    wirePage();
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    std::weak_ptr<AgentTaskCaptureInputWindowController> weak = weak_from_this();
    shortcuts_ = std::make_unique<WindowKeyboardShortcuts>(panel_, [weak] {
        if (auto controller = weak.lock())
            controller->closeFromShortcut();
    });
    hostWebView_->loadContent();
    AgentTaskCaptureLatencyTrace::shared().mark(AgentTaskCaptureLatencyTrace::Mark::panelShown);
    viewModel->startCapture();
}

// Closing asks the model to cancel first; the panel then goes.
void AgentTaskCaptureInputWindowController::closeFromShortcut()
{
    if (viewModel)
        viewModel->cancelCapture();
    hideWithoutCanceling();
}

void AgentTaskCaptureInputWindowController::hideWithoutCanceling()
{
    if (!isShowing_)
        return;
    isShowing_ = false;
    shortcuts_.reset();
    referenceFilePicker_.reset();
    if (auto popover = std::exchange(modelPickerPopover_, nullptr))
        popover->close();
    subscriptions_.clear();
    snapshotThrottle_.reset();
    audioLevelThrottle_.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    collapse_.reset();
    collapseTransitionTargetSize_.reset();
    expandedSizeBeforeCollapse_.reset();
    userExpandedSizeBeforeCollapse_.reset();
    hasPendingResizeWhileCollapsed_ = false;
    // Each showing builds its own panel: this one closes, so the window server lists it no more.
    if (auto panel = std::exchange(panel_, nullptr))
        panel->close();
    if (auto host = std::exchange(hostWebView_, nullptr))
        host->tearDown();
    if (!std::exchange(backendToldWidgetClosed_, true)) {
        const auto since1970 = runtime::Runtime::current().clock().wallNow().time_since_epoch();
        auto socket = AgentTaskCaptureViewModel::applicationServices().webSocket;
        if (socket)
            socket->sendMessage(widgetClosedNotice(viewModel ? viewModel->preGeneratedAgentTaskId : agentTaskId_,
                                                   std::chrono::duration<double>(since1970).count()));
    }
    if (activeController().lock().get() == this)
        activeController().reset();
}

platform::Size AgentTaskCaptureInputWindowController::minimumSize(bool textEntryMode)
{
    return scaledCapturePanelSize(textEntryMode ? platform::Size{280, 235} : platform::Size{160, 206});
}

void AgentTaskCaptureInputWindowController::makePanel(bool textModality)
{
    const auto size = minimumSize(textModality);
    panel_ = platform::environment().windows->makeWindow({{0, 0}, size}, {.borderless = true, .resizable = textModality});
    panel_->setTitle("Tesmar");
    panel_->setLevel(platform::WindowLevel::floating);
    panel_->setTraits({.hasShadow = false,
                       .isOpaque = false,
                       .movableByBackground = true,
                       .collectionBehavior = {.canJoinAllSpaces = true, .ignoresCycle = true, .fullScreenAuxiliary = true}});
    panel_->setSizeLimits({.minSize = size, .contentMinSize = size});
    panel_->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    panel_->setAppearance(platform::Appearance::aqua);
    // The page fills the panel and follows its size.
    hostWebView_->webView()->setFrame(panel_->contentView()->bounds());
    panel_->addWebView(hostWebView_->webView());
    std::weak_ptr<AgentTaskCaptureInputWindowController> weak = weak_from_this();
    // The close button cancels, and the cancel takes the panel down.
    panel_->setShouldCloseHandler([weak] {
        if (auto controller = weak.lock())
            controller->closeFromShortcut();
        return false;
    });
    subscriptions_.push_back(panel_->observe([weak](platform::WindowEvent event) {
        auto controller = weak.lock();
        if (controller && event == platform::WindowEvent::willClose)
            controller->hideWithoutCanceling();
        else if (controller)
            controller->followPanel(event);
    }));
    collapse_.emplace(panel_, capturePanelCompactSize, scaledCapturePanelSize({280, 235}));
    positionPanel();
    lastCaptureWidgetFrame_ = panel_->frame();
    userExpandedSize_.reset();
    panel_->makeKeyAndOrderFront();
}

// 20 points in from the top right of the visible area of the screen under the pointer.
void AgentTaskCaptureInputWindowController::positionPanel()
{
    const auto& windows = *platform::environment().windows;
    const auto pointer = windows.mouseLocation();
    std::optional<platform::Screen> screen = windows.mainScreen();
    for (const auto& candidate : windows.screens())
        if (candidate.frame.contains(pointer)) {
            screen = candidate;
            break;
        }
    if (!screen)
        return;
    auto frame = panel_->frame();
    frame.origin = {screen->visibleFrame.maxX() - frame.size.width - capturePanelMargin,
                    screen->visibleFrame.maxY() - frame.size.height - capturePanelMargin};
    panel_->setFrame(frame, false);
}

platform::Rect AgentTaskCaptureInputWindowController::visibleArea(platform::Size requested) const
{
    if (const auto screen = panel_->screen())
        return screen->visibleFrame;
    const auto& windows = *platform::environment().windows;
    for (const auto& screen : windows.screens())
        if (capturePanelOverlaps(screen.visibleFrame, panel_->frame()))
            return screen.visibleFrame;
    if (const auto main = windows.mainScreen())
        return main->visibleFrame;
    return {{0, 0}, requested};
}

void AgentTaskCaptureInputWindowController::resizeWindow(platform::Size requested)
{
    if (!panel_ || !viewModel)
        return;
    const bool textMode = viewModel->isTextEntryMode.get();
    if (panel_->style().resizable != textMode)
        panel_->setResizable(textMode);
    if (collapse_ && collapse_->isCollapsed()) {
        hasPendingResizeWhileCollapsed_ = true;
        return;
    }
    const auto minimum = minimumSize(textMode);
    auto limits = panel_->sizeLimits();
    limits.minSize = limits.contentMinSize = minimum;
    panel_->setSizeLimits(limits);
    const auto visible = visibleArea(requested);
    const auto wanted = scaledCapturePanelSize(requested);
    auto floor = minimum;
    if (textMode && userExpandedSize_)
        floor = {std::max(floor.width, userExpandedSize_->width), std::max(floor.height, userExpandedSize_->height)};
    const auto size = PageGivenSize::boundedTo(wanted, floor,
                                               {std::max(visible.size.width - 2 * capturePanelMargin, minimum.width),
                                                std::max(visible.size.height - 2 * capturePanelMargin, minimum.height)});
    if (!size)
        return;
    const double width = size->width;
    const double height = size->height;
    const auto current = panel_->frame();
    double x = current.minX() + width > visible.maxX() - capturePanelMargin ? current.maxX() - width : current.minX();
    double y = current.maxY() - height;
    x = std::max(std::min(x, visible.maxX() - capturePanelMargin - width), visible.minX() + capturePanelMargin);
    y = std::max(std::min(y, visible.maxY() - capturePanelMargin - height), visible.minY() + capturePanelMargin);
    const platform::Rect target{{x, y}, {width, height}};
    lastCaptureWidgetFrame_ = target;
    isApplyingProgrammaticResize_ = true;
    // A resize that replaces a running one must not see the first one's end as its own.
    const auto generation = ++programmaticResizeGeneration_;
    std::weak_ptr<AgentTaskCaptureInputWindowController> weak = weak_from_this();
    panel_->animateFrame(target, 200ms, [weak, generation] {
        if (auto controller = weak.lock(); controller && controller->programmaticResizeGeneration_ == generation)
            controller->isApplyingProgrammaticResize_ = false;
    });
}

void AgentTaskCaptureInputWindowController::applyWindowCollapse(bool collapsed)
{
    if (!panel_ || !collapse_ || !viewModel || collapsed == collapse_->isCollapsed())
        return;
    if (collapsed) {
        if (!viewModel->isTextEntryMode.get())
            return;
        expandedSizeBeforeCollapse_ = panel_->frame().size;
        userExpandedSizeBeforeCollapse_ = userExpandedSize_;
        const platform::Size compact{std::min(std::round(capturePanelCompactSize.width * capturePanelScale()),
                                              panel_->frame().size.width),
                                     std::max(captureHeaderExtent_, 1.0) + 8};
        collapseTransitionTargetSize_ = compact;
        collapse_->markCollapsed(true);
        WindowChromeCollapse::performCollapse(*panel_, compact, collapse_->state(), true);
        return;
    }
    collapseTransitionTargetSize_ = expandedSizeBeforeCollapse_;
    collapse_->setCollapsed(false);
    userExpandedSize_ = std::exchange(userExpandedSizeBeforeCollapse_, std::nullopt);
    expandedSizeBeforeCollapse_.reset();
    if (std::exchange(hasPendingResizeWhileCollapsed_, false))
        viewModel->requestCapturePanelResizeForCurrentState();
}

// Tells the user's own resizing from this controller's, and a collapse or expand from both.
void AgentTaskCaptureInputWindowController::followPanel(platform::WindowEvent event)
{
    if (event == platform::WindowEvent::willStartLiveResize) {
        collapseTransitionTargetSize_.reset();
        return;
    }
    if (event != platform::WindowEvent::didResize || !panel_)
        return;
    const auto frame = panel_->frame();
    lastCaptureWidgetFrame_ = frame;
    if (collapseTransitionTargetSize_) {
        if (withinOnePoint(frame.size, *collapseTransitionTargetSize_))
            collapseTransitionTargetSize_.reset();
        return;
    }
    if (!isApplyingProgrammaticResize_)
        userExpandedSize_ = frame.size;
}

std::string AgentTaskCaptureInputWindowController::widgetClosedNotice(const std::optional<std::string>& agentTaskId,
                                                                     double secondsSince1970)
{
    boost::json::object notice{{"type", "agent_task_widget_closed"}};
    if (agentTaskId && !agentTaskId->empty())
        notice["agent_task_id"] = *agentTaskId;
    notice["is_awaiting_user_input"] = false;
    notice["timestamp"] = secondsSince1970;
    return json::write(notice);
}

void AgentTaskCaptureInputWindowController::cancelActiveCapture()
{
    if (!viewModel || viewModel->hasCompleted)
        return;
    viewModel->hasCompleted = true;
    viewModel->stopCapture(false);
    viewModel->statusMessage.set("Canceled");
    if (viewModel->onCaptureCanceled)
        viewModel->onCaptureCanceled();
}

void AgentTaskCaptureInputWindowController::dismissAfterBackendRejection(runtime::TimePoint now)
{
    const auto deadline = std::exchange(acknowledgementDeadline, std::nullopt);
    if (!deadline || now > *deadline)
        return;
    backendToldWidgetClosed_ = true;
    cancelActiveCapture();
}

} // namespace nuvlo
