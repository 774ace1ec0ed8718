#include "App/AgentTaskResult/DetachedAgentTaskWindowController.h"

#include <ctime>

#include <fmt/format.h>

#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AgentTaskResult/AgentTaskOriginNavigator.h"
#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultProvisionalFailures.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWindowChrome.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/Runtime/ValidationSessionManifest.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Services/EventSocket/AgentTaskWindowPresenceReporter.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowFillController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

std::string detachedEvidenceTimestamp(runtime::WallTime time)
{
    const auto seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

} // namespace

DetachedAgentTaskWindowController::DetachedAgentTaskWindowController(std::string rootTaskId, platform::Rect initialFrame,
                                                                     std::function<void(const std::string&)> onDismiss)
    : rootTaskId_(std::move(rootTaskId))
    , initialFrame_(initialFrame)
    , onDismiss_(std::move(onDismiss))
    , captureOwnerID_(newUUIDText())
    , presentationOwnerID_(newUUIDText())
{
}

DetachedAgentTaskWindowController::~DetachedAgentTaskWindowController() = default;

void DetachedAgentTaskWindowController::show()
{
    auto window = AgentTaskResultWindowChrome::makeWindow(initialFrame_, {400, 300}, false);
    std::weak_ptr<DetachedAgentTaskWindowController> weak = weak_from_this();
    windowEvents_ = window->observe([weak](platform::WindowEvent event) {
        auto self = weak.lock();
        if (!self)
            return;
        auto& registry = AgentTaskFollowUpFocusRegistry::shared();
        if (event == platform::WindowEvent::didBecomeKey)
            registry.claimFocus(self->presentationOwnerID_);
        else if (event == platform::WindowEvent::didResignKey)
            registry.resignFocus(self->presentationOwnerID_);
    });
    webView_ = AgentTaskResultWebView::make();
    webView_->initialAgentTaskId = rootTaskId_;
    webView_->detachedRootTaskId = rootTaskId_;
    followUp_ = AgentTaskResultFollowUpCapture::make(captureOwnerID_);
    followUp_->setWebView(webView_);
    provisionalFailures_ = AgentTaskResultProvisionalFailures::forward([weak] {
        auto self = weak.lock();
        return self ? self->webView_ : nullptr;
    });
    wireWebView(*webView_);
    window->setFrame(initialFrame_);
    const auto& view = webView_->webView();
    view->setFrame(window->contentView()->bounds());
    window->addWebView(view);
    WebKitWindowChromeAppearance::apply(window);
    view->setAlphaValue(0);
    webView_->installDragArea();
    webView_->loadContent();
    window_.open(window, [weak] {
        if (auto self = weak.lock())
            self->windowClosed();
    });
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    refreshAppearance();
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    collapseController_ = std::make_unique<WindowCollapseController>(window, platform::Size{300, 64}, initialFrame_.size);
    fillController_ = std::make_unique<WindowFillController>(window);
    AgentTaskFollowUpFocusRegistry::shared().registerOwner(presentationOwnerID_, [weak](const std::string& taskId) {
        if (auto self = weak.lock())
            self->followUp_->start(taskId, taskId);
    });
    window->makeKeyAndOrderFront();
    AgentTaskResultPageServices::installed().presenceReporter().windowOpened(windowId(), rootTaskId_);
}

void DetachedAgentTaskWindowController::wireWebView(AgentTaskResultWebView& webView)
{
    std::weak_ptr<DetachedAgentTaskWindowController> weak = weak_from_this();
    auto with = [weak](auto action) {
        return [weak, action](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    };
    webView.onClose = with([](DetachedAgentTaskWindowController& self) { self.dismiss(); });
    webView.onMinimize = with([](DetachedAgentTaskWindowController& self) {
        if (self.panel())
            self.panel()->miniaturize();
    });
    webView.onOpenDetachedAgentTask = with([](DetachedAgentTaskWindowController& self, const std::string& root) {
        DetachedAgentTaskWindowManager::shared().open(root, self.panel());
    });
    webView.onOpenAgentTaskOrigin = with([](DetachedAgentTaskWindowController& self, const std::string& type,
                                            const std::string& id) { AgentTaskOriginNavigator::open(type, id, self.panel()); });
    webView.onAgentStatusChanged = with([](DetachedAgentTaskWindowController& self, const std::optional<std::string>& id,
                                           bool isProcessing, bool, bool, bool supportsFollowUp) {
        AgentTaskFollowUpFocusRegistry::shared().updateStatus(self.presentationOwnerID_, id, supportsFollowUp, isProcessing);
    });
    webView.onFocusedAgentTaskCompleted = with([](DetachedAgentTaskWindowController& self) {
        if (getCachedAgentTaskSettings(AgentTaskResultPageServices::installed().client()).autoReopenOnCompletion && self.webView_)
            self.webView_->callPage("onExpandChromeForTaskCompletion");
    });
    webView.onValidationRunFocused = with([](DetachedAgentTaskWindowController& self,
                                             const AgentTaskValidationRunFocusState& state) {
        self.persistValidationRunFocusEvidence(state);
    });
    webView.onStartFollowUpCapture = with([](DetachedAgentTaskWindowController& self, const std::string& root,
                                             const std::optional<std::string>& previous) {
        self.followUp_->start(root, previous);
    });
    webView.onStopFollowUpCapture = with([](DetachedAgentTaskWindowController& self) { self.followUp_->finish(); });
    webView.onCancelFollowUpCapture = with([](DetachedAgentTaskWindowController& self) { self.followUp_->cancelFromPage(); });
    webView.routeFileDropsToFollowUpCapture([weak]() -> std::shared_ptr<AgentTaskCaptureViewModel> {
        auto self = weak.lock();
        return self && self->followUp_ ? self->followUp_->model() : nullptr;
    });
    webView.onResize = with([](DetachedAgentTaskWindowController& self, const AgentTaskResultResizeRequest& request) {
        if (self.panel())
            AgentTaskResultWindowChrome::resize(*self.panel(), self.collapseController_.get(), request);
    });
    webView.setOnDragAreaDoubleClick(with([](DetachedAgentTaskWindowController& self) {
        AgentTaskResultWindowChrome::doubleClick(self.collapseController_.get(), self.fillController_.get());
    }));
}

void DetachedAgentTaskWindowController::bringToFront()
{
    if (!panel())
        return;
    if (panel()->isMiniaturized())
        panel()->deminiaturize();
    panel()->makeKeyAndOrderFront();
}

void DetachedAgentTaskWindowController::refreshAppearance()
{
    if (webView_ && webView_->hasReceivedReadyAck())
        webView_->callPage("onThemeChanged", {AestheticWebPayload::themePayload(), AestheticWebPayload::fontPayload()});
}

bool DetachedAgentTaskWindowController::takesPartInValidation() const
{
    return NuvloRuntimeProfile::current().isValidation() && rootTaskId_ == DetachedAgentTaskWindowManager::validationRootTaskId;
}

void DetachedAgentTaskWindowController::requestValidationRunState(const std::string& requestId)
{
    if (takesPartInValidation() && webView_)
        webView_->callValidationJS("onRequestValidationRunState", boost::json::string(requestId));
}

void DetachedAgentTaskWindowController::persistValidationRunFocusEvidence(const AgentTaskValidationRunFocusState& state)
{
    const auto* manifest = NuvloRuntimeProfile::current().manifest();
    if (!takesPartInValidation() || !manifest || state.rootTaskId != rootTaskId_)
        return;
    auto evidence = state.jsonObject();
    evidence["schemaVersion"] = 1;
    evidence["observedAt"] = detachedEvidenceTimestamp(runtime::Runtime::current().clock().wallNow());
    // Sorted keys: the writer keeps insertion order.
    std::vector<std::string> keys;
    for (const auto& member : evidence)
        keys.emplace_back(member.key());
    std::sort(keys.begin(), keys.end());
    boost::json::object sorted;
    for (const auto& key : keys)
        sorted[key] = evidence.at(key);
    const auto root = FileURL::path(std::string(manifest->sessionRoot.buffer()));
    const auto outcome = root ? platform::environment().fileSystem->writeFile(std::filesystem::path(*root) / evidenceFileName,
                                                                              json::write(sorted), platform::WriteMode::atomic)
                              : platform::FileOutcome(platform::FileError{{}, "The session root is not a file URL."});
    if (!outcome)
        DevLogger::shared().error("Failed to persist validation run-focus evidence: " + outcome.error().description,
                                  "AgentTaskResult");
}

void DetachedAgentTaskWindowController::dismiss() { window_.close(); }

void DetachedAgentTaskWindowController::windowClosed()
{
    const auto keep = shared_from_this();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (followUp_)
        followUp_->tearDown();
    AgentTaskFollowUpFocusRegistry::shared().unregisterOwner(presentationOwnerID_);
    windowEvents_.cancel();
    provisionalFailures_.cancel();
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    keyboardShortcuts_.reset();
    AgentTaskResultPageServices::installed().presenceReporter().windowClosed(windowId());
    if (webView_)
        webView_->tearDown();
    webView_.reset();
    if (const auto dismissed = onDismiss_)
        dismissed(rootTaskId_);
}

} // namespace nuvlo
