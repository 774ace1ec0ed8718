#include "Settings/Meetings/MeetingDetectionSettingsPane.h"

#include "Settings/Meetings/MeetingDetectionSettingsPayloadBuilder.h"
#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"
#include "Settings/Meetings/ReactMeetingDetectionSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

using DetectionModel = MeetingDetectionSettingsViewModel;
using DetectionStep = std::function<boost::asio::awaitable<void>(DetectionModel&)>;

bool reportsError(const std::optional<std::string>& statusMessage)
{
    return statusMessage && statusMessage->find("Error") != std::string::npos;
}

} // namespace

MeetingDetectionSettingsPane::MeetingDetectionSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , meetingDetectionViewModel(std::make_shared<MeetingDetectionSettingsViewModel>(client_))
{
}

void MeetingDetectionSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    meetingDetectionWebView = SettingsPaneBridge::make<ReactMeetingDetectionSettingsWebView>(webView);
    wireMeetingDetectionSettingsWebView(meetingDetectionWebView);
}

void MeetingDetectionSettingsPane::detach()
{
    detachBridge(meetingDetectionWebView);
}

void MeetingDetectionSettingsPane::wireMeetingDetectionSettingsWebView(const std::shared_ptr<ReactMeetingDetectionSettingsWebView>& bridge)
{
    bridge->onReady = weakly([](MeetingDetectionSettingsPane& self) {
        self.startTask("meeting detection load", self.loadMeetingDetectionSettingsAndSendInit());
    });
    const auto switchStep = [this](auto operation) {
        return weakly([operation](MeetingDetectionSettingsPane& self, const std::string& requestId, bool value) {
            self.performMeetingDetectionUpdate(requestId, [operation, value](DetectionModel& m) { return (m.*operation)(value); });
        });
    };
    const auto numberStep = [this](auto operation) {
        return weakly([operation](MeetingDetectionSettingsPane& self, const std::string& requestId, double value) {
            self.performMeetingDetectionUpdate(requestId, [operation, value](DetectionModel& m) { return (m.*operation)(value); });
        });
    };
    const auto textStep = [this](auto operation) {
        return weakly([operation](MeetingDetectionSettingsPane& self, const std::string& requestId, const std::string& value) {
            self.performMeetingDetectionUpdate(requestId, [operation, value](DetectionModel& m) { return (m.*operation)(value); });
        });
    };
    bridge->onRequestUpdateEnabled = switchStep(&DetectionModel::updateEnabled);
    bridge->onRequestUpdateMode = textStep(&DetectionModel::updateMode);
    bridge->onRequestUpdatePollSeconds = numberStep(&DetectionModel::updatePollSeconds);
    bridge->onRequestUpdateCooldownMinutes = numberStep(&DetectionModel::updateCooldownMinutes);
    bridge->onRequestUpdateUseCalendarEnrichment = switchStep(&DetectionModel::updateUseCalendarEnrichment);
    bridge->onRequestUpdateRequireCalendarMatch = switchStep(&DetectionModel::updateRequireCalendarMatch);
    bridge->onRequestUpdateAutoEnd = switchStep(&DetectionModel::updateAutoEnd);
    bridge->onRequestUpdateInactivityTimeoutMinutes = numberStep(&DetectionModel::updateInactivityTimeout);
    bridge->onRequestUpdateExcludedAppNames = weakly(
        [](MeetingDetectionSettingsPane& self, const std::string& requestId, const std::vector<std::string>& names) {
            self.performMeetingDetectionUpdate(requestId, [names](DetectionModel& m) { return m.updateExcludedAppNames(names); });
        });
    bridge->onRequestAddExcludedBundleId = textStep(&DetectionModel::addExcludedBundleId);
    bridge->onRequestRemoveExcludedBundleId = textStep(&DetectionModel::removeExcludedBundleId);
    bridge->onRequestAvailableApps = weakly([](MeetingDetectionSettingsPane& self) {
        if (self.meetingDetectionWebView)
            self.meetingDetectionWebView->sendAvailableApps(MeetingDetectionSettingsPayloadBuilder::makeAvailableAppsPayload());
    });
    bridge->onRequestSearchApps = weakly([](MeetingDetectionSettingsPane& self, const std::string& requestId,
                                            const std::string& query) {
        if (self.meetingDetectionWebView)
            self.meetingDetectionWebView->sendAppSearchResults(
                requestId, MeetingDetectionSettingsPayloadBuilder::makeAppSearchResultsPayload(query));
    });
}

boost::asio::awaitable<void> MeetingDetectionSettingsPane::loadMeetingDetectionSettingsAndSendInit()
{
    const auto generation = ++meetingDetectionLoadGeneration;
    const auto model = meetingDetectionViewModel;
    model->statusMessage.reset();
    auto loading = model->load();
    const bool loaded = co_await std::move(loading);
    if (generation != meetingDetectionLoadGeneration || !meetingDetectionWebView)
        co_return;
    if (!loaded) {
        meetingDetectionWebView->sendLoadError(model->statusMessage.value_or("Failed to load Meeting/Call Detection settings."));
        co_return;
    }
    auto payload = MeetingDetectionSettingsPayloadBuilder::makeStatePayload(*model);
    payload["availableApps"] = MeetingDetectionSettingsPayloadBuilder::makeAvailableAppsPayload();
    meetingDetectionWebView->sendInit(std::move(payload));
}

void MeetingDetectionSettingsPane::performMeetingDetectionUpdate(const std::string& requestId, DetectionStep step)
{
    startChange("meeting detection update", answerMeetingDetectionUpdate(requestId, std::move(step)));
}

boost::asio::awaitable<void> MeetingDetectionSettingsPane::answerMeetingDetectionUpdate(std::string requestId,
                                                                                        DetectionStep step)
{
    const auto bridge = meetingDetectionWebView;
    if (!bridge)
        co_return;
    const auto model = meetingDetectionViewModel;
    model->statusMessage.reset();
    auto running = step(*model);
    co_await std::move(running);
    const bool failed = reportsError(model->statusMessage);
    bridge->sendSnapshot(MeetingDetectionSettingsPayloadBuilder::makeStatePayload(*model));
    bridge->sendIntentResult(requestId, failed ? "error" : "success", model->statusMessage);
}

} // namespace nuvlo
