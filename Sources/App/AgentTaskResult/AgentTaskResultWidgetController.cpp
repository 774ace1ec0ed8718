#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"

#include <fmt/format.h>

#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AgentTaskResult/AgentTaskOriginNavigator.h"
#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultProvisionalFailures.h"
#include "App/AgentTaskResult/AgentTaskResultRunningTaskCancellation.h"
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWindowChrome.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Services/EventSocket/AgentTaskWindowPresenceReporter.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowFillController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size widgetCompactSize{300, 64};

// The first screen whose frame holds `point`.
std::optional<platform::Screen> widgetScreenHolding(const std::vector<platform::Screen>& screens, platform::Point point)
{
    for (const auto& screen : screens)
        if (screen.frame.contains(point))
            return screen;
    return std::nullopt;
}

} // namespace

std::shared_ptr<AgentTaskResultWidgetController>& AgentTaskResultWidgetController::shared()
{
    static std::shared_ptr<AgentTaskResultWidgetController> controller;
    return controller;
}

std::shared_ptr<AgentTaskResultWidgetController> AgentTaskResultWidgetController::sharedOrMake()
{
    auto& controller = shared();
    // A widget whose page asked to close takes no new work: its close ends now, which clears
    // `shared`, and the request gets a new widget.
    if (controller && controller->host_.isClosing())
        controller->host_.close();
    if (!controller)
        controller = std::make_shared<AgentTaskResultWidgetController>();
    return controller;
}

std::shared_ptr<AgentTaskResultWidgetController>
AgentTaskResultWidgetController::showStandaloneHistory(std::optional<platform::Rect> anchorFrame)
{
    auto controller = sharedOrMake();
    controller->show(anchorFrame ? Placement::besideAnchor(*anchorFrame) : Placement::topRightInset(), true,
                     std::nullopt, false, std::nullopt, {});
    return controller;
}

std::shared_ptr<AgentTaskResultWidgetController>
AgentTaskResultWidgetController::showExistingAgentTask(const std::string& agentTaskId,
                                                       std::optional<platform::Rect> anchorFrame)
{
    auto controller = sharedOrMake();
    controller->show(anchorFrame ? Placement::besideAnchor(*anchorFrame) : Placement::topRightInset(), false,
                     agentTaskId, false, std::nullopt, {});
    return controller;
}

AgentTaskResultWidgetController::AgentTaskResultWidgetController()
    : followUpCaptureOwnerID_(newUUIDText())
{
}

AgentTaskResultWidgetController::~AgentTaskResultWidgetController() { tasks_.close(); }

platform::Rect AgentTaskResultWidgetController::frameForPlacement(platform::Size size, const Placement& placement,
                                                                  const platform::Rect& fallbackFrame)
{
    if (placement.kind == Placement::Kind::besideAnchor) {
        const auto& anchor = placement.frame;
        return {{anchor.minX() - 12 - size.width, anchor.maxY() - size.height}, size};
    }
    auto& windows = *platform::environment().windows;
    const auto screens = windows.screens();
    std::optional<platform::Screen> screen;
    if (placement.kind == Placement::Kind::topRightOfScreen) {
        screen = widgetScreenHolding(screens, placement.frame.center());
        for (const auto& candidate : screens)
            if (const auto overlap = candidate.frame.intersection(placement.frame); !screen && overlap.size.width > 0 && overlap.size.height > 0)
                screen = candidate;
    } else {
        screen = widgetScreenHolding(screens, fallbackFrame.center());
        if (!screen)
            screen = widgetScreenHolding(screens, windows.mouseLocation());
    }
    if (!screen)
        screen = windows.mainScreen();
    if (!screen && !screens.empty())
        screen = screens.front();
    // With no screen at all the widget stays where it was made.
    if (!screen)
        return {fallbackFrame.origin, size};
    const auto& visible = screen->visibleFrame;
    const double inset = placement.kind == Placement::Kind::topRightInset ? 20 + 160 + 12 : 20;
    return {{visible.maxX() - inset - size.width, visible.maxY() - 20 - size.height}, size};
}

void AgentTaskResultWidgetController::show(Placement placement, bool sidebarExpanded,
                                           std::optional<std::string> initialAgentTaskId, bool initiallyProcessing,
                                           std::optional<std::string> initialAgentTask,
                                           std::vector<std::filesystem::path> initialReferencePaths)
{
    if (!provisionalFailureObserver_.isActive()) {
        std::weak_ptr<AgentTaskResultWidgetController> weak = weak_from_this();
        provisionalFailureObserver_ = AgentTaskResultProvisionalFailures::forward([weak] {
            auto self = weak.lock();
            return self ? self->webView() : nullptr;
        });
    }
    if (host_.isOpen()) {
        host_.bringForward();
        if (initialAgentTaskId) {
            if (initiallyProcessing)
                dispatchOrQueueWebCommand({PendingWebCommand::Register{*initialAgentTaskId, initialReferencePaths}});
            else
                dispatchOrQueueWebCommand({PendingWebCommand::ShowExisting{*initialAgentTaskId}});
        }
        return;
    }
    buildWindow(placement);
    auto webView = AgentTaskResultWebView::make();
    commands_.setWebView(webView);
    webView->initialSidebarExpanded = sidebarExpanded;
    webView->initialAgentTaskId = initialAgentTaskId;
    webView->initiallyProcessing = initiallyProcessing;
    webView->initialAgentTask = std::move(initialAgentTask);
    webView->initialReferencePaths = std::move(initialReferencePaths);
    followUp_ = AgentTaskResultFollowUpCapture::make(followUpCaptureOwnerID_);
    followUp_->setWebView(webView);
    wireWebView(*webView);
    const auto& view = webView->webView();
    view->setFrame(panel_->contentView()->bounds());
    panel_->addWebView(view);
    WebKitWindowChromeAppearance::apply(panel_);
    view->setAlphaValue(0);
    webView->installDragArea();
    webView->loadContent();
    fillController_ = std::make_unique<WindowFillController>(panel_);
    std::weak_ptr<AgentTaskResultWidgetController> weak = weak_from_this();
    webView->setOnDragAreaDoubleClick([weak] {
        if (auto self = weak.lock())
            AgentTaskResultWindowChrome::doubleClick(self->collapseController_.get(), self->fillController_.get());
    });
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    refreshAppearance();
    AgentTaskResultPageServices::installed().presenceReporter().windowOpened(windowId, initialAgentTaskId.value_or(""));
    auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    presentation.isStandaloneVisible = true;
    presentation.notifyObservers();
    DetachedAgentTaskWindowManager::shared().addObserver(shared_from_this());
    AgentTaskFollowUpFocusRegistry::shared().registerOwner(followUpCaptureOwnerID_, [weak](const std::string& taskId) {
        if (auto self = weak.lock())
            self->handleFollowUpCaptureStart(taskId, taskId);
    });
    panel_->makeKeyAndOrderFront();
}

void AgentTaskResultWidgetController::buildWindow(const Placement& placement)
{
    auto window = AgentTaskResultWindowChrome::makeWindow({{0, 0}, windowSize}, minimumSize, true);
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    collapseController_ = std::make_unique<WindowCollapseController>(window, widgetCompactSize, windowSize);
    const auto frame = frameForPlacement(windowSize, placement, window->frame());
    window->setFrame({frame.origin, window->frame().size});
    std::weak_ptr<AgentTaskResultWidgetController> weak = weak_from_this();
    window->setShouldCloseHandler([weak] {
        if (auto self = weak.lock())
            self->dismiss();
        return false;
    });
    windowEvents_ = window->observe([weak](platform::WindowEvent event) {
        if (auto self = weak.lock())
            self->handleWindowEvent(static_cast<int>(event));
    });
    host_.open(window, [weak] {
        // Not again inside the dismiss's own close.
        if (auto self = weak.lock(); self && self->panel_)
            self->dismiss();
    });
    panel_ = std::move(window);
}

void AgentTaskResultWidgetController::handleWindowEvent(int event)
{
    auto& registry = AgentTaskFollowUpFocusRegistry::shared();
    switch (static_cast<platform::WindowEvent>(event)) {
    case platform::WindowEvent::didBecomeKey: registry.claimFocus(followUpCaptureOwnerID_); break;
    case platform::WindowEvent::didResignKey:
    case platform::WindowEvent::didMiniaturize: registry.resignFocus(followUpCaptureOwnerID_); break;
    default: break;
    }
}

void AgentTaskResultWidgetController::wireWebView(AgentTaskResultWebView& webView)
{
    std::weak_ptr<AgentTaskResultWidgetController> weak = weak_from_this();
    std::weak_ptr<AgentTaskResultWebView> weakView = webView.shared_from_this();
    auto with = [weak](auto action) {
        return [weak, action](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    };
    webView.onReady = [weak, weakView] {
        auto self = weak.lock();
        if (self && self->webView() && self->webView() == weakView.lock())
            self->handleWebViewReady();
    };
    // The page's handling returns before the window goes; until then the widget is closing.
    webView.onClose = with([](AgentTaskResultWidgetController& self) { self.host_.closeOnNextTurn(); });
    webView.onMinimize = with([](AgentTaskResultWidgetController& self) { self.host_.miniaturizeOnNextTurn(); });
    webView.onOpenDetachedAgentTask = with([](AgentTaskResultWidgetController& self, const std::string& root) {
        DetachedAgentTaskWindowManager::shared().open(root, self.panel_);
    });
    webView.onOpenAgentTaskOrigin = with([](AgentTaskResultWidgetController& self, const std::string& type,
                                            const std::string& id) { AgentTaskOriginNavigator::open(type, id, self.panel_); });
    webView.onAgentStatusChanged = with([](AgentTaskResultWidgetController& self, const std::optional<std::string>& id,
                                           bool isProcessing, bool hasResult, bool, bool supportsFollowUp) {
        self.focusedRowState = FocusedRowState{id, isProcessing, hasResult, supportsFollowUp};
        AgentTaskResultPresentationCoordinator::shared().standaloneFocusedRowState = self.focusedRowState;
        AgentTaskFollowUpFocusRegistry::shared().updateStatus(self.followUpCaptureOwnerID_, id, supportsFollowUp,
                                                              isProcessing);
    });
    auto expandOnCompletion = with([](AgentTaskResultWidgetController& self) {
        if (getCachedAgentTaskSettings(AgentTaskResultPageServices::installed().client()).autoReopenOnCompletion && self.webView())
            self.webView()->callPage("onExpandChromeForTaskCompletion");
    });
    webView.onFocusedAgentTaskCompleted = expandOnCompletion;
    webView.onUnfocusedAgentTaskCompleted = expandOnCompletion;
    webView.onResize = with([](AgentTaskResultWidgetController& self, const AgentTaskResultResizeRequest& request) {
        if (self.panel_)
            AgentTaskResultWindowChrome::resize(*self.panel_, self.collapseController_.get(), request);
    });
    webView.onStartFollowUpCapture = with([](AgentTaskResultWidgetController& self, const std::string& root,
                                             const std::optional<std::string>& previous) {
        self.handleFollowUpCaptureStart(root, previous);
    });
    webView.onStopFollowUpCapture = with([](AgentTaskResultWidgetController& self) {
        if (self.followUp_)
            self.followUp_->finish();
    });
    webView.onCancelFollowUpCapture = with([](AgentTaskResultWidgetController& self) { self.handleFollowUpCaptureCancel(); });
    webView.routeFileDropsToFollowUpCapture([weak]() -> std::shared_ptr<AgentTaskCaptureViewModel> {
        auto self = weak.lock();
        return self && self->followUp_ ? self->followUp_->model() : nullptr;
    });
    webView.onStartNewAgentTaskCapture = with([](AgentTaskResultWidgetController& self, const std::string& id) {
        if (self.onStartNewAgentTaskCapture) {
            self.onStartNewAgentTaskCapture(id);
            return;
        }
        const auto delegate = AppDelegate::current();
        if (delegate && delegate->statusBarManager)
            delegate->statusBarManager->windowCoordinator.showAgentTaskCaptureWidget(id, false);
    });
    webView.onStopNewAgentTaskCapture = with([](AgentTaskResultWidgetController& self) {
        if (self.onStopNewAgentTaskCapture)
            self.onStopNewAgentTaskCapture();
    });
    webView.onCancelNewAgentTaskCapture = with([](AgentTaskResultWidgetController& self) {
        if (self.onCancelNewAgentTaskCapture)
            self.onCancelNewAgentTaskCapture();
    });
    webView.onStartRefinementRecording = with([](AgentTaskResultWidgetController& self) { self.handleRefinementStart(); });
    webView.onStopRefinementRecording = with([](AgentTaskResultWidgetController& self) { self.handleRefinementStop(); });
    webView.onCancelRunningAgentTask = with([](AgentTaskResultWidgetController& self, const std::string& id) {
        self.tasks_.spawn("cancel running task", AgentTaskResultRunningTaskCancellation::cancel(
                                                     id, "[AGENT_TASK] REST cancellation acknowledged for ",
                                                     "[AGENT_TASK] REST cancellation failed for ", true));
    });
    webView.onReportAgentTaskCancellationStage = [](const std::string& id, const std::string& stage) {
        DevLogger::shared().info(fmt::format("[AGENT_TASK] Cancellation stage={} task={}", stage, id), "AgentTaskResult");
    };
}

void AgentTaskResultWidgetController::handleWebViewReady()
{
    commands_.handleWebViewReady(DetachedAgentTaskWindowManager::shared().rootTaskIds());
}

void AgentTaskResultWidgetController::dispatchOrQueueWebCommand(PendingWebCommand command)
{
    commands_.dispatchOrQueue(std::move(command));
}

void AgentTaskResultWidgetController::updateDetachedRoots(const std::vector<std::string>& rootTaskIds)
{
    lastKnownDetachedRoots = rootTaskIds;
    dispatchOrQueueWebCommand({PendingWebCommand::DetachedRoots{rootTaskIds}});
}

void AgentTaskResultWidgetController::refreshAppearance()
{
    const auto& view = webView();
    if (isWebViewReady() && view && view->hasReceivedReadyAck())
        view->callPage("onThemeChanged", {AestheticWebPayload::themePayload(), AestheticWebPayload::fontPayload()});
}

void AgentTaskResultWidgetController::handleFollowUpCaptureStart(const std::string& rootTaskId,
                                                                 const std::optional<std::string>& previousTaskId)
{
    if (followUp_)
        followUp_->start(rootTaskId, previousTaskId);
}

void AgentTaskResultWidgetController::handleFollowUpCaptureCancel()
{
    if (followUp_)
        followUp_->cancelFromPage();
}

void AgentTaskResultWidgetController::handleRefinementStart()
{
    if (followUp_)
        followUp_->showRefinement(true);
}

void AgentTaskResultWidgetController::handleRefinementStop()
{
    if (followUp_)
        followUp_->showRefinement(false);
}

void AgentTaskResultWidgetController::dismiss()
{
    // Kept alive to the end: clearing `shared` may release the last owner.
    const auto keep = shared_from_this();
    auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    presentation.isStandaloneVisible = false;
    presentation.notifyObservers();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    DetachedAgentTaskWindowManager::shared().removeObserver(*this);
    if (followUp_ && followUp_->model())
        handleFollowUpCaptureCancel();
    if (panel_) {
        const auto window = std::exchange(panel_, nullptr);
        windowEvents_.cancel();
        window->setShouldCloseHandler({});
        if (keyboardShortcuts_)
            keyboardShortcuts_->cleanup();
        keyboardShortcuts_.reset();
        AgentTaskFollowUpFocusRegistry::shared().unregisterOwner(followUpCaptureOwnerID_);
        window->close();
        AgentTaskResultPageServices::installed().presenceReporter().windowClosed(windowId);
        if (const auto& view = webView())
            view->tearDown();
        if (followUp_)
            followUp_->tearDown();
        followUp_.reset();
        commands_.reset();
        focusedRowState.reset();
        presentation.standaloneFocusedRowState.reset();
        provisionalFailureObserver_.cancel();
    }
    if (shared().get() == this)
        shared().reset();
}

} // namespace nuvlo
