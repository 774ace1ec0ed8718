#include "Settings/Meetings/MeetingAutomationSettingsPane.h"

#include "Platform/JSON/IntegerValue.h"
#include "Settings/Meetings/ReactMeetingAutomationSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/TranscriptionSettingsViewModel.h"

namespace nuvlo {

namespace {

using AutomationModel = TranscriptionSettingsViewModel;
using AutomationStep = std::function<boost::asio::awaitable<bool>(AutomationModel&)>;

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

MeetingAutomationSettingsPane::MeetingAutomationSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , transcriptionAutomationViewModel(TranscriptionSettingsViewModel::make(client_))
{
}

void MeetingAutomationSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    meetingAutomationWebView = SettingsPaneBridge::make<ReactMeetingAutomationSettingsWebView>(webView);
    wireMeetingAutomationSettingsWebView(meetingAutomationWebView);
}

void MeetingAutomationSettingsPane::detach()
{
    detachBridge(meetingAutomationWebView);
}

void MeetingAutomationSettingsPane::wireMeetingAutomationSettingsWebView(
    const std::shared_ptr<ReactMeetingAutomationSettingsWebView>& bridge)
{
    bridge->onReady = weakly([](MeetingAutomationSettingsPane& self) {
        self.startTask("meeting automation load", self.loadMeetingAutomationSettingsAndSendInit());
    });
    const auto switchStep = [this](auto operation) {
        return weakly([operation](MeetingAutomationSettingsPane& self, const std::string& requestId, bool value) {
            self.performMeetingAutomationUpdate(requestId, [operation, value](AutomationModel& m) { return (m.*operation)(value); });
        });
    };
    const auto textStep = [this](auto operation) {
        return weakly([operation](MeetingAutomationSettingsPane& self, const std::string& requestId, const std::string& text) {
            self.performMeetingAutomationUpdate(requestId, [operation, text](AutomationModel& m) { return (m.*operation)(text); });
        });
    };
    bridge->onRequestUpdateAutoRetranscribeOnStop = switchStep(&AutomationModel::updateAutoRetranscribeOnStop);
    bridge->onRequestUpdateAutoRetranscribeDuringRecording = switchStep(&AutomationModel::updateAutoRetranscribeDuringRecording);
    bridge->onRequestUpdateRetranscribeWindowMinutes = weakly(
        [](MeetingAutomationSettingsPane& self, const std::string& requestId, double minutes) {
            // Beyond the 64-bit range held to its nearer end, which the model refuses like any other.
            const auto whole = json::integerFromDouble<std::int64_t>(minutes, json::Fraction::truncated)
                                   .value_or(minutes < 0 ? std::numeric_limits<std::int64_t>::min()
                                                         : std::numeric_limits<std::int64_t>::max());
            self.performMeetingAutomationUpdate(requestId,
                                                [whole](AutomationModel& m) { return m.updateRetranscribeWindowMinutes(whole); });
        });
    bridge->onRequestUpdateAutoAnalyzeOnComplete = switchStep(&AutomationModel::updateAutoAnalyzeOnComplete);
    bridge->onRequestUpdateAutoAnalyzeMode = weakly(
        [](MeetingAutomationSettingsPane& self, const std::string& requestId, const std::string& mode, bool isOn) {
            self.performMeetingAutomationUpdate(requestId,
                                                [mode, isOn](AutomationModel& m) { return m.updateAutoAnalyzeMode(mode, isOn); });
        });
    bridge->onRequestUpdateAutoAnalyzeCustomInstructions = textStep(&AutomationModel::updateAutoAnalyzeCustomInstructions);
    bridge->onRequestUpdateAutoAnalyzeTiming = textStep(&AutomationModel::updateAutoAnalyzeTiming);
    bridge->onRequestUpdateLiveTranscriptionByDefault = switchStep(&AutomationModel::updateLiveTranscriptionByDefault);
    bridge->onMalformedIntent = [](const std::string&) {};
}

boost::asio::awaitable<void> MeetingAutomationSettingsPane::loadMeetingAutomationSettingsAndSendInit()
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

void MeetingAutomationSettingsPane::performMeetingAutomationUpdate(const std::string& requestId, AutomationStep step)
{
    startTask("meeting automation update", answerMeetingAutomationUpdate(requestId, std::move(step)));
}

boost::asio::awaitable<void> MeetingAutomationSettingsPane::answerMeetingAutomationUpdate(std::string requestId,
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
