#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"

#include <fmt/format.h>

#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AgentTaskResult/AgentTaskOriginNavigator.h"
#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultProvisionalFailures.h"
#include "App/AgentTaskResult/AgentTaskResultRunningTaskCancellation.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "Platform/View.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Services/EventSocket/AgentTaskWindowPresenceReporter.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"

namespace nuvlo {

std::shared_ptr<AgentTaskResultEmbeddedHost> AgentTaskResultEmbeddedHost::make(const std::shared_ptr<platform::View>& hostView,
                                                                               Layout layout,
                                                                               std::shared_ptr<platform::Window> originatingWindow)
{
    std::shared_ptr<AgentTaskResultEmbeddedHost> host(new AgentTaskResultEmbeddedHost(layout, std::move(originatingWindow)));
    host->build(hostView);
    return host;
}

AgentTaskResultEmbeddedHost::AgentTaskResultEmbeddedHost(Layout layout, std::shared_ptr<platform::Window> originatingWindow)
    : layout_(layout)
    , originatingWindow_(std::move(originatingWindow))
    , clippingContainer_(std::make_shared<platform::View>())
    , webView_(AgentTaskResultWebView::make())
    , followUpCaptureOwnerID_(newUUIDText())
{
}

AgentTaskResultEmbeddedHost::~AgentTaskResultEmbeddedHost() { tasks_.close(); }

void AgentTaskResultEmbeddedHost::build(const std::shared_ptr<platform::View>& hostView)
{
    hostView_ = hostView;
    commands_.setWebView(webView_);
    webView_->prepareEmbeddedPresentation();
    webView_->initialSidebarExpanded = layout_.sidebarInitiallyExpanded;
    if (layout_.isBoardPresenter)
        AgentTaskResultPresentationCoordinator::shared().activeEmbeddedHost = weak_from_this();
    DetachedAgentTaskWindowManager::shared().addObserver(shared_from_this());
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    std::weak_ptr<AgentTaskResultEmbeddedHost> weak = weak_from_this();
    provisionalFailureObserver_ = AgentTaskResultProvisionalFailures::forward([weak] {
        auto self = weak.lock();
        return self && !self->isTornDown_ ? self->webView_ : nullptr;
    });
    AgentTaskResultPageServices::installed().presenceReporter().windowOpened(windowId(), "");
    followUp_ = AgentTaskResultFollowUpCapture::make(followUpCaptureOwnerID_);
    followUp_->setWebView(webView_);
    wireWebView();
    // The container clips the page to the rounded corners; both follow the host view's size.
    const auto& page = webView_->webView();
    for (const auto& view : {clippingContainer_, std::static_pointer_cast<platform::View>(page)}) {
        view->setWantsLayer(true);
        view->layer().cornerRadius = layout_.cornerRadius;
        view->layer().maskedCorners = layout_.maskedCorners;
        view->layer().masksToBounds = true;
        view->setAutoresizing({true, true});
    }
    if (hostView) {
        const auto bounds = hostView->bounds();
        clippingContainer_->setFrame({{layout_.leadingInset, layout_.bottomInset},
                                      {bounds.size.width - layout_.leadingInset - layout_.trailingInset,
                                       bounds.size.height - layout_.topInset - layout_.bottomInset}});
        hostView->addSubview(clippingContainer_);
    }
    page->setFrame(clippingContainer_->bounds());
    clippingContainer_->addSubview(page);
    AgentTaskFollowUpFocusRegistry::shared().registerOwner(followUpCaptureOwnerID_, [weak](const std::string& taskId) {
        if (auto self = weak.lock())
            self->handleFollowUpCaptureStart(taskId, taskId);
    });
    std::weak_ptr<platform::View> weakHostView = hostView;
    AgentTaskFollowUpFocusRegistry::shared().setHostWindowKeyProbe(followUpCaptureOwnerID_, [weakHostView] {
        const auto view = weakHostView.lock();
        const auto window = view ? view->window() : nullptr;
        return window && window->isKeyWindow();
    });
    webView_->loadContent();
}

void AgentTaskResultEmbeddedHost::wireWebView()
{
    std::weak_ptr<AgentTaskResultEmbeddedHost> weak = weak_from_this();
    auto with = [weak](auto action) {
        return [weak, action](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    };
    auto& view = *webView_;
    view.onReady = with([](AgentTaskResultEmbeddedHost& self) {
        self.commands_.handleWebViewReady(DetachedAgentTaskWindowManager::shared().rootTaskIds());
    });
    view.onClose = [] {
        DevLogger::shared().error("[AgentTaskResultEmbeddedHost] Unexpected closeWidget from embedded surface", "AgentTaskResult");
    };
    view.onMinimize = [] {
        DevLogger::shared().error("[AgentTaskResultEmbeddedHost] Unexpected minimizeWidget from embedded surface",
                                  "AgentTaskResult");
    };
    view.onOpenDetachedAgentTask = with([](AgentTaskResultEmbeddedHost& self, const std::string& root) {
        DetachedAgentTaskWindowManager::shared().open(root, self.originatingWindow_.lock());
    });
    view.onOpenAgentTaskOrigin = with([](AgentTaskResultEmbeddedHost& self, const std::string& type, const std::string& id) {
        AgentTaskOriginNavigator::open(type, id, self.originatingWindow_.lock());
    });
    view.onAgentStatusChanged = with([](AgentTaskResultEmbeddedHost& self, const std::optional<std::string>& id,
                                        bool isProcessing, bool hasResult, bool, bool supportsFollowUp) {
        self.focusedRowState_ = AgentTaskFocusedRow{id, isProcessing, hasResult, supportsFollowUp};
        if (self.layout_.isBoardPresenter)
            AgentTaskResultPresentationCoordinator::shared().boardFocusedRowState = self.focusedRowState_;
        AgentTaskFollowUpFocusRegistry::shared().updateStatus(self.followUpCaptureOwnerID_, id, supportsFollowUp,
                                                              isProcessing);
    });
    view.onStartFollowUpCapture = with([](AgentTaskResultEmbeddedHost& self, const std::string& root,
                                          const std::optional<std::string>& previous) {
        self.handleFollowUpCaptureStart(root, previous);
    });
    view.onStopFollowUpCapture = with([](AgentTaskResultEmbeddedHost& self) { self.followUp_->finish(); });
    view.onCancelFollowUpCapture = with([](AgentTaskResultEmbeddedHost& self) { self.handleFollowUpCaptureCancel(); });
    view.routeFileDropsToFollowUpCapture([weak]() -> std::shared_ptr<AgentTaskCaptureViewModel> {
        auto self = weak.lock();
        return self && self->followUp_ ? self->followUp_->model() : nullptr;
    });
    view.onStartNewAgentTaskCapture = with([](AgentTaskResultEmbeddedHost& self, const std::string& id) {
        if (self.onStartNewAgentTaskCapture)
            self.onStartNewAgentTaskCapture(id);
    });
    view.onStopNewAgentTaskCapture = with([](AgentTaskResultEmbeddedHost& self) {
        if (self.onStopNewAgentTaskCapture)
            self.onStopNewAgentTaskCapture();
    });
    view.onCancelNewAgentTaskCapture = with([](AgentTaskResultEmbeddedHost& self) {
        if (self.onCancelNewAgentTaskCapture)
            self.onCancelNewAgentTaskCapture();
    });
    view.onStartRefinementRecording = with([](AgentTaskResultEmbeddedHost& self) { self.followUp_->showRefinement(true); });
    view.onStopRefinementRecording = with([](AgentTaskResultEmbeddedHost& self) { self.followUp_->showRefinement(false); });
    view.onCancelRunningAgentTask = with([](AgentTaskResultEmbeddedHost& self, const std::string& id) {
        self.tasks_.spawn("cancel running task", AgentTaskResultRunningTaskCancellation::cancel(
                                                     id, "[AGENT_TASK] Embedded REST cancellation acknowledged for ",
                                                     "[AGENT_TASK] Embedded REST cancellation failed for ", false));
    });
    view.onReportAgentTaskCancellationStage = [](const std::string& id, const std::string& stage) {
        DevLogger::shared().info(fmt::format("[AGENT_TASK] Embedded cancellation stage={} task={}", stage, id),
                                 "AgentTaskResult");
    };
}

void AgentTaskResultEmbeddedHost::dispatchOrQueueWebCommand(PendingWebCommand command)
{
    if (!isTornDown_)
        commands_.dispatchOrQueue(std::move(command));
}

void AgentTaskResultEmbeddedHost::updateDetachedRoots(const std::vector<std::string>& rootTaskIds)
{
    dispatchOrQueueWebCommand({PendingWebCommand::DetachedRoots{rootTaskIds}});
}

void AgentTaskResultEmbeddedHost::refreshAppearance()
{
    if (!isTornDown_ && webView_->hasReceivedReadyAck())
        webView_->callPage("onThemeChanged", {AestheticWebPayload::themePayload(), AestheticWebPayload::fontPayload()});
}

void AgentTaskResultEmbeddedHost::handleFollowUpCaptureStart(const std::string& rootTaskId,
                                                             const std::optional<std::string>& previousTaskId)
{
    if (!isTornDown_)
        followUp_->start(rootTaskId, previousTaskId);
}

void AgentTaskResultEmbeddedHost::handleFollowUpCaptureCancel() { followUp_->cancelFromPage(); }

void AgentTaskResultEmbeddedHost::tearDown()
{
    if (isTornDown_)
        return;
    if (followUp_->model())
        handleFollowUpCaptureCancel();
    followUp_->tearDown();
    isTornDown_ = true;
    AgentTaskFollowUpFocusRegistry::shared().unregisterOwner(followUpCaptureOwnerID_);
    DetachedAgentTaskWindowManager::shared().removeObserver(*this);
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    AgentTaskResultPageServices::installed().presenceReporter().windowClosed(windowId());
    auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    if (presentation.activeEmbeddedHost.lock().get() == this)
        presentation.activeEmbeddedHost.reset();
    provisionalFailureObserver_.cancel();
    webView_->tearDown();
    webView_->webView()->removeFromSuperview();
    clippingContainer_->removeFromSuperview();
}

} // namespace nuvlo
