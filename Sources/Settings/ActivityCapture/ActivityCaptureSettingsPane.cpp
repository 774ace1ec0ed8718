#include "Settings/ActivityCapture/ActivityCaptureSettingsPane.h"

#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"
#include "Settings/ActivityCapture/ActivityCaptureAppCatalogue.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"
#include "Settings/ActivityCapture/ReactActivityCaptureSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/TimeOfDay.h"

namespace nuvlo {

namespace {

using ActivityModel = ActivityCaptureSettingsViewModel;

constexpr const char* invalidTimeMessage = "Error: Invalid time";

boost::asio::awaitable<void> refuseActivityCaptureTime(ActivityModel& model)
{
    model.showOperationMessage(invalidTimeMessage);
    co_return;
}

// Today at the time, when it is an hour 0–23 and a minute 0–59.
std::optional<runtime::WallTime> activityCaptureTimeToday(std::int64_t hour, std::int64_t minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return TimeOfDay::today(hour, minute, runtime::Runtime::current().clock().wallNow());
}

} // namespace

std::shared_ptr<ActivityCaptureSettingsViewModel> ActivityCaptureSettingsPane::makeActivityCaptureViewModel(
    APIClient& client, const std::shared_ptr<WebSocketService>& eventSocket)
{
    std::weak_ptr<WebSocketService> socket = eventSocket;
    ActivityModel::Services services{
        .eligibilityMonitor = [socket]() -> CaptureEligibilityMonitor* {
            const auto service = socket.lock();
            return service ? &service->agentTask().captureEligibility() : nullptr;
        },
        .captureActiveWindow = [](std::vector<std::string> excluded) {
            return WindowCaptureService::shared().captureActiveWindow(std::move(excluded));
        }};
    return ActivityModel::make(client, std::move(services));
}

ActivityCaptureSettingsPane::ActivityCaptureSettingsPane(SettingsPaneHost& host, const std::shared_ptr<WebSocketService>& eventSocket)
    : SettingsPaneOf(host)
    , activityCaptureViewModel(makeActivityCaptureViewModel(client_, eventSocket))
{
}

void ActivityCaptureSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    activityCaptureWebView = SettingsPaneBridge::make<ReactActivityCaptureSettingsWebView>(webView);
    const auto& bridge = activityCaptureWebView;
    bridge->onReady = weakly([](ActivityCaptureSettingsPane& self) {
        self.startTask("activity capture load", self.loadActivityCaptureSettingsAndSendInit());
    });
    bridge->onRequestAvailableApps = weakly([](ActivityCaptureSettingsPane& self) {
        if (self.activityCaptureWebView)
            self.activityCaptureWebView->sendAvailableApps();
    });
    bridge->onRequestSearchApps = weakly([](ActivityCaptureSettingsPane& self, const std::string& requestId, const std::string& query) {
        if (self.activityCaptureWebView)
            self.activityCaptureWebView->sendAppSearchResults(
                requestId, ActivityCaptureAppCatalogue::payload(ActivityCaptureAppCatalogue::searchResults(query)));
    });
    bridge->onRequestStatus = weakly([](ActivityCaptureSettingsPane& self) {
        if (self.activityCaptureWebView)
            self.activityCaptureWebView->sendStatus(*self.activityCaptureViewModel);
    });
    bridge->onRequestProcessingProgress =
        weakly([](ActivityCaptureSettingsPane& self, const std::optional<std::string>& requestId) {
            if (self.activityCaptureWebView)
                self.activityCaptureWebView->sendProgress(*self.activityCaptureViewModel, requestId);
        });
    bridge->onRequestClearBacklog = weakly([](ActivityCaptureSettingsPane& self, const std::string& requestId) {
        self.startTask("activity capture confirmation",
                       self.presentActivityCaptureConfirmation(requestId, makeClearActivityCaptureBacklogConfirmationAlert(),
                                                               [](ActivityModel& model) { return model.clearBacklog(); }));
    });
    bridge->onRequestClearAllCaptures = weakly([](ActivityCaptureSettingsPane& self, const std::string& requestId) {
        self.startTask("activity capture confirmation",
                       self.presentActivityCaptureConfirmation(requestId, makeClearAllCapturesConfirmationAlert(),
                                                               [](ActivityModel& model) { return model.clearAllCaptures(); }));
    });
    wireActivityCaptureSettingsIntents(*bridge);
}

void ActivityCaptureSettingsPane::detach()
{
    activityCaptureViewModel->onViewDisappear();
    detachBridge(activityCaptureWebView);
}

void ActivityCaptureSettingsPane::wireActivityCaptureSettingsIntents(ReactActivityCaptureSettingsWebView& bridge)
{
    // Each intent goes the update path with the view-model operation it names.
    auto update = [this](auto operation) {
        return weakly([operation](ActivityCaptureSettingsPane& self, const std::string& requestId, auto... values) {
            self.performActivityCaptureUpdate(requestId, [operation, values...](ActivityModel& model) {
                return operation(model, values...);
            });
        });
    };
    bridge.onRequestUpdateEnabled = update([](ActivityModel& m, bool on) { return m.updateAutomaticCaptureEnabled(on); });
    bridge.onRequestUpdateFrequencySeconds =
        update([](ActivityModel& m, std::int64_t seconds) { return m.updateCaptureFrequencyInSeconds(seconds); });
    bridge.onRequestUpdateIdleThresholdSeconds =
        update([](ActivityModel& m, double seconds) { return m.updateIdleThresholdSeconds(seconds); });
    bridge.onRequestUpdatePostWakeGraceSeconds =
        update([](ActivityModel& m, double seconds) { return m.updatePostWakeGraceSeconds(seconds); });
    bridge.onRequestAddExcludedBundleId = update([](ActivityModel& m, std::string id) { return m.addExcludedBundleId(id); });
    bridge.onRequestRemoveExcludedBundleId = update([](ActivityModel& m, std::string id) { return m.removeExcludedBundleId(id); });
    bridge.onRequestUpdateProcessingModel = update([](ActivityModel& m, std::string id) { return m.updateProcessingModel(id); });
    bridge.onRequestUpdateProcessingMode =
        update([](ActivityModel& m, std::string mode) { return m.updateProcessingMode(processingModeFromText(mode)); });
    bridge.onRequestUpdateScheduledProcessingTime = update([](ActivityModel& m, std::string text) {
        const auto pieces = TimeOfDay::parseHourMinute(text);
        const auto time = pieces ? activityCaptureTimeToday(pieces->hour, pieces->minute) : std::nullopt;
        return time ? m.updateScheduledProcessingTime(*time) : refuseActivityCaptureTime(m);
    });
    bridge.onRequestUpdateProcessingMaxRecords =
        update([](ActivityModel& m, std::int64_t records) { return m.updateProcessingMaxRecords(records); });
    bridge.onRequestUpdateAutoCleanupEnabled = update([](ActivityModel& m, bool on) { return m.updateAutoCleanupEnabled(on); });
    bridge.onRequestUpdateRetentionDays = update([](ActivityModel& m, std::int64_t days) { return m.updateRetentionDays(days); });
    bridge.onRequestUpdateCleanupTime = update([](ActivityModel& m, std::int64_t hour, std::int64_t minute) {
        const auto time = activityCaptureTimeToday(hour, minute);
        return time ? m.updateCleanupTime(*time) : refuseActivityCaptureTime(m);
    });
    bridge.onRequestUpdateMaxStorageMb = update([](ActivityModel& m, std::int64_t megabytes) { return m.updateMaxStorageMb(megabytes); });
    bridge.onRequestTestCapture = update([](ActivityModel& m) { return m.triggerTestCapture(); });
    bridge.onRequestProcessBacklog = update([](ActivityModel& m) { return m.processBacklogNow(); });
    bridge.onRequestCancelProcessing = update([](ActivityModel& m) { return m.cancelProcessingBacklog(); });
}

boost::asio::awaitable<void> ActivityCaptureSettingsPane::loadActivityCaptureSettingsAndSendInit()
{
    const auto generation = ++activityCaptureLoadGeneration;
    const auto model = activityCaptureViewModel;
    model->onViewAppear();
    co_await model->loadAllSettings();
    if (generation == activityCaptureLoadGeneration && activityCaptureWebView)
        activityCaptureWebView->sendInit(*model);
}

void ActivityCaptureSettingsPane::performActivityCaptureUpdate(const std::string& requestId, ActivityCaptureApply apply)
{
    startChange("activity capture update", runActivityCaptureUpdate(requestId, std::move(apply)));
}

boost::asio::awaitable<void> ActivityCaptureSettingsPane::runActivityCaptureUpdate(std::string requestId, ActivityCaptureApply apply)
{
    // The page that asked; another page opened meanwhile never hears of this request.
    const auto bridge = activityCaptureWebView;
    if (!bridge)
        co_return;
    const auto model = activityCaptureViewModel;
    model->statusMessage.reset();
    auto applied = apply(*model);
    co_await std::move(applied);
    const auto outcome = model->statusMessage;
    bridge->sendSnapshot(*model);
    bridge->sendStatus(*model);
    bridge->sendProgress(*model, std::nullopt);
    const bool failed = outcome && outcome->find("Error") != std::string::npos;
    bridge->sendIntentResult(requestId, failed ? "error" : "success", model->statusMessage);
}

boost::asio::awaitable<void> ActivityCaptureSettingsPane::presentActivityCaptureConfirmation(
    std::string requestId, std::shared_ptr<platform::Alert> alert, ActivityCaptureApply apply)
{
    if (!activityCaptureWebView)
        co_return;
    const auto answer = co_await alert->runModal();
    const auto bridge = activityCaptureWebView;
    if (!bridge)
        co_return;
    if (answer != platform::firstButtonResponse + 1) {
        bridge->sendIntentResult(requestId, "canceled");
        co_return;
    }
    co_await runActivityCaptureUpdate(std::move(requestId), std::move(apply));
}

std::shared_ptr<platform::Alert> ActivityCaptureSettingsPane::makeClearActivityCaptureBacklogConfirmationAlert()
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setMessageText("Clear Backlog");
    alert->setInformativeText("Are you sure you want to clear all pending and failed captures? This action cannot be undone.");
    alert->setStyle(platform::AlertStyle::warning);
    alert->addButton("Cancel");
    alert->addButton("Clear Backlog", true);
    return alert;
}

std::shared_ptr<platform::Alert> ActivityCaptureSettingsPane::makeClearAllCapturesConfirmationAlert()
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setMessageText("Clear All Captures");
    alert->setInformativeText(
        "Are you sure you want to clear all captures? This deletes every stored capture file and cannot be undone.");
    alert->setStyle(platform::AlertStyle::warning);
    alert->addButton("Cancel");
    alert->addButton("Clear All Captures", true);
    return alert;
}

} // namespace nuvlo
