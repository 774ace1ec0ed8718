#include "Settings/Meetings/MeetingsSettingsPane.h"

#include "Settings/Meetings/MeetingDetectionSettingsPayloadBuilder.h"
#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"
#include "Settings/Meetings/ReactMeetingAutomationSettingsWebView.h"
#include "Settings/Meetings/ReactMeetingDetectionSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/TranscriptionSettingsViewModel.h"

namespace nuvlo {

namespace {

using DetectionModel = MeetingDetectionSettingsViewModel;
using DetectionStep = std::function<boost::asio::awaitable<void>(DetectionModel&)>;
using AutomationModel = TranscriptionSettingsViewModel;
using AutomationStep = std::function<boost::asio::awaitable<bool>(AutomationModel&)>;

bool reportsError(const std::optional<std::string>& statusMessage)
{
    return statusMessage && statusMessage->find("Error") != std::string::npos;
}

boost::json::object automationSettingsPayload(const AutomationModel& model)
{
    const auto& modes = model.autoAnalyzeModes.get();
    return {{"autoRetranscribeOnStop", model.autoRetranscribeOnStop.get()},
            {"autoRetranscribeDuringRecording", model.autoRetranscribeDuringRecording.get()},
            {"retranscribeWindowMinutes", model.retranscribeWindowMinutes.get()},
            {"autoAnalyzeOnComplete", model.autoAnalyzeOnComplete.get()},
            {"autoAnalyzeModes", boost::json::array(modes.begin(), modes.end())},
            {"autoAnalyzeCustomInstructions", model.autoAnalyzeCustomInstructions.get()},
            {"autoAnalyzeTiming", model.autoAnalyzeTiming.get()},
            {"liveTranscriptionByDefault", model.liveTranscriptionByDefault.get()}};
}

} // namespace

MeetingsSettingsPane::MeetingsSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , meetingDetectionViewModel(std::make_shared<MeetingDetectionSettingsViewModel>(client_))
    , transcriptionAutomationViewModel(TranscriptionSettingsViewModel::make(client_))
{
}

void MeetingsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    meetingDetectionWebView = SettingsPaneBridge::make<ReactMeetingDetectionSettingsWebView>(webView);
    meetingAutomationWebView = SettingsPaneBridge::make<ReactMeetingAutomationSettingsWebView>(webView);
    wireMeetingDetectionSettingsWebView(meetingDetectionWebView);
    wireMeetingAutomationSettingsWebView(meetingAutomationWebView);
}

void MeetingsSettingsPane::detach()
{
    detachBridge(meetingDetectionWebView);
    detachBridge(meetingAutomationWebView);
}

void MeetingsSettingsPane::wireMeetingDetectionSettingsWebView(const std::shared_ptr<ReactMeetingDetectionSettingsWebView>& bridge)
{
    bridge->onReady = weakly([](MeetingsSettingsPane& self) {
        self.startTask("meeting detection load", self.loadMeetingDetectionSettingsAndSendInit());
    });
    const auto switchStep = [this](auto operation) {
        return weakly([operation](MeetingsSettingsPane& self, const std::string& requestId, bool value) {
            self.performMeetingDetectionUpdate(requestId, [operation, value](DetectionModel& m) { return (m.*operation)(value); });
        });
    };
    const auto numberStep = [this](auto operation) {
        return weakly([operation](MeetingsSettingsPane& self, const std::string& requestId, double value) {
            self.performMeetingDetectionUpdate(requestId, [operation, value](DetectionModel& m) { return (m.*operation)(value); });
        });
    };
    const auto textStep = [this](auto operation) {
        return weakly([operation](MeetingsSettingsPane& self, const std::string& requestId, const std::string& value) {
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
        [](MeetingsSettingsPane& self, const std::string& requestId, const std::vector<std::string>& names) {
            self.performMeetingDetectionUpdate(requestId, [names](DetectionModel& m) { return m.updateExcludedAppNames(names); });
        });
    bridge->onRequestAddExcludedBundleId = textStep(&DetectionModel::addExcludedBundleId);
    bridge->onRequestRemoveExcludedBundleId = textStep(&DetectionModel::removeExcludedBundleId);
    bridge->onRequestAvailableApps = weakly([](MeetingsSettingsPane& self) {
        if (self.meetingDetectionWebView)
            self.meetingDetectionWebView->sendAvailableApps(MeetingDetectionSettingsPayloadBuilder::makeAvailableAppsPayload());
    });
    bridge->onRequestSearchApps = weakly([](MeetingsSettingsPane& self, const std::string& requestId,
                                            const std::string& query) {
        if (self.meetingDetectionWebView)
            self.meetingDetectionWebView->sendAppSearchResults(
                requestId, MeetingDetectionSettingsPayloadBuilder::makeAppSearchResultsPayload(query));
    });
}

boost::asio::awaitable<void> MeetingsSettingsPane::loadMeetingDetectionSettingsAndSendInit()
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

void MeetingsSettingsPane::performMeetingDetectionUpdate(const std::string& requestId, DetectionStep step)
{
    startTask("meeting detection update", answerMeetingDetectionUpdate(requestId, std::move(step)));
}

boost::asio::awaitable<void> MeetingsSettingsPane::answerMeetingDetectionUpdate(std::string requestId,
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

void MeetingsSettingsPane::wireMeetingAutomationSettingsWebView(
    const std::shared_ptr<ReactMeetingAutomationSettingsWebView>& bridge)
{
    bridge->onReady = weakly([](MeetingsSettingsPane& self) {
        self.startTask("meeting automation load", self.loadMeetingAutomationSettingsAndSendInit());
    });
    const auto switchStep = [this](auto operation) {
        return weakly([operation](MeetingsSettingsPane& self, const std::string& requestId, bool value) {
            self.performMeetingAutomationUpdate(requestId, [operation, value](AutomationModel& m) { return (m.*operation)(value); });
        });
    };
    const auto textStep = [this](auto operation) {
        return weakly([operation](MeetingsSettingsPane& self, const std::string& requestId, const std::string& text) {
            self.performMeetingAutomationUpdate(requestId, [operation, text](AutomationModel& m) { return (m.*operation)(text); });
        });
    };
    bridge->onRequestUpdateAutoRetranscribeOnStop = switchStep(&AutomationModel::updateAutoRetranscribeOnStop);
    bridge->onRequestUpdateAutoRetranscribeDuringRecording = switchStep(&AutomationModel::updateAutoRetranscribeDuringRecording);
    bridge->onRequestUpdateRetranscribeWindowMinutes = weakly(
        [](MeetingsSettingsPane& self, const std::string& requestId, double minutes) {
            const auto whole = static_cast<std::int64_t>(minutes);
            self.performMeetingAutomationUpdate(requestId,
                                                [whole](AutomationModel& m) { return m.updateRetranscribeWindowMinutes(whole); });
        });
    bridge->onRequestUpdateAutoAnalyzeOnComplete = switchStep(&AutomationModel::updateAutoAnalyzeOnComplete);
    bridge->onRequestUpdateAutoAnalyzeMode = weakly(
        [](MeetingsSettingsPane& self, const std::string& requestId, const std::string& mode, bool isOn) {
            self.performMeetingAutomationUpdate(requestId,
                                                [mode, isOn](AutomationModel& m) { return m.updateAutoAnalyzeMode(mode, isOn); });
        });
    bridge->onRequestUpdateAutoAnalyzeCustomInstructions = textStep(&AutomationModel::updateAutoAnalyzeCustomInstructions);
    bridge->onRequestUpdateAutoAnalyzeTiming = textStep(&AutomationModel::updateAutoAnalyzeTiming);
    bridge->onRequestUpdateLiveTranscriptionByDefault = switchStep(&AutomationModel::updateLiveTranscriptionByDefault);
    bridge->onMalformedIntent = [](const std::string&) {};
}

boost::asio::awaitable<void> MeetingsSettingsPane::loadMeetingAutomationSettingsAndSendInit()
{
    const auto generation = ++meetingAutomationLoadGeneration;
    const auto model = transcriptionAutomationViewModel;
    auto loading = model->loadSettings();
    const bool loaded = co_await std::move(loading);
    if (generation != meetingAutomationLoadGeneration || !meetingAutomationWebView)
        co_return;
    if (loaded)
        meetingAutomationWebView->sendInit(automationSettingsPayload(*model));
    else
        meetingAutomationWebView->sendLoadError("Failed to load Meeting Automation settings.");
}

void MeetingsSettingsPane::performMeetingAutomationUpdate(const std::string& requestId, AutomationStep step)
{
    startTask("meeting automation update", answerMeetingAutomationUpdate(requestId, std::move(step)));
}

boost::asio::awaitable<void> MeetingsSettingsPane::answerMeetingAutomationUpdate(std::string requestId,
                                                                                          AutomationStep step)
{
    const auto bridge = meetingAutomationWebView;
    if (!bridge)
        co_return;
    const auto model = transcriptionAutomationViewModel;
    auto running = step(*model);
    const bool saved = co_await std::move(running);
    bridge->sendSnapshot(automationSettingsPayload(*model));
    if (saved)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", "Failed to save the setting.");
}

} // namespace nuvlo
