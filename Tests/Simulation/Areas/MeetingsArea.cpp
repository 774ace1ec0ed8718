#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "Platform/Headless/HeadlessProcessAudio.h"
#include "Platform/Headless/HeadlessWorkspace.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Support/WebView/FileURL.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

namespace meetings {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

std::shared_ptr<meeting::LiveTranscriptionViewModel> recorderOf(SimulatedClient& client)
{
    const auto& statusBar = client.delegate->statusBarManager;
    const auto& coordinator = statusBar ? statusBar->windowCoordinator.meetingSessionCoordinatorStorage() : nullptr;
    return coordinator ? coordinator->viewModel() : nullptr;
}

std::shared_ptr<platform::headless::HeadlessWebView> meetingPage(SimulatedClient& client)
{
    auto page = pageOf(client, "MeetingAssistantWebAssets", "Vuvorediz");
    if (page)
        postFromPage(*page, {{"type", "reactReady"}});
    return page;
}

// The recorder's microphone switch, and whether a recording was under way, before a press.
struct BeforePress {
    bool underWay = false;
    bool microphone = true;
};

BeforePress beforePress(SimulatedClient& client)
{
    const auto model = recorderOf(client);
    return {model && model->isRecordingUnderWay(), !model || model->enableMicrophone.get()};
}

// What a start the person just made was admitted with, for the rule that it keeps it: the
// microphone switch as it was at the press; nothing when none is under way. A start under way
// before keeps what it had.
void noteAdmittedSources(SimulatedClient& client, const BeforePress& before)
{
    const auto model = recorderOf(client);
    auto& admitted = client.changes.meetingStartMicrophone;
    if (!model || !model->isRecordingUnderWay())
        admitted.reset();
    else if (!before.underWay || !admitted)
        admitted = before.microphone;
}

// The page sends `intent`; what it starts begins.
void press(SimulatedClient& client, platform::headless::HeadlessWebView& page, const std::string& intent,
           boost::json::object payload = {})
{
    const auto before = beforePress(client);
    payload["type"] = intent;
    postFromPage(page, payload);
    client.advance(10ms);
    noteAdmittedSources(client, before);
}

// The past meeting an intent reaches, for the rule that nothing of one meeting reaches another's:
// the one a delete names, the one shown for a resume.
void noteAddressed(SimulatedClient& client, const std::string& intent, const std::string& named)
{
    const auto model = recorderOf(client);
    const auto shown = model && model->isViewingPastMeeting.get() ? model->selectedMeetingId.get() : std::nullopt;
    if (intent == "deleteMeeting")
        client.changes.meetingsDeleted.insert(named);
    else if (intent == "resumeMeeting" && shown)
        client.changes.meetingsResumed.insert(*shown);
}

// A past meeting on screen takes no new recording: the person starts a new meeting first.
void leavePastMeeting(SimulatedClient& client, platform::headless::HeadlessWebView& page)
{
    const auto model = recorderOf(client);
    if (!model || !model->isViewingPastMeeting.get())
        return;
    press(client, page, "startNewMeeting");
    client.advance(500ms);
}

// Lets virtual time pass in short spans until the recorder is neither recording nor starting, at
// most `bound`.
void settleRecorder(SimulatedClient& client, runtime::Duration bound)
{
    for (auto passed = 0ms; passed < bound; passed += 500ms) {
        const auto model = recorderOf(client);
        if (!model || (!model->isRecordingUnderWay() && !model->isCancellingRecording()))
            return;
        client.advance(500ms);
    }
}

// A start of the page waits on a late read of the transcription settings; meanwhile the person
// changes the sources, opens, deletes or resumes a past meeting, or starts a new one. Then the
// recording is stopped, cancelled or left to run.
std::string startUnderWay(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = meetingPage(client);
    const auto model = recorderOf(client);
    if (!page || !model)
        return "no meeting window opens";
    if (model->isRecordingUnderWay()) {
        press(client, *page, "toggleRecording");
        client.advance(2s);
        return "a recording runs: the meeting page stops it";
    }
    // Now and then the start is a past meeting's next part, or the calendar's meeting launched.
    const bool resumes = (argument >> 3) % 4 == 0;
    const bool calendar = (argument >> 3) % 4 == 1;
    const auto past = fmt::format("meeting-{}", (argument >> 5) % 3);
    if (resumes) {
        press(client, *page, "selectMeeting", {{"meetingId", past}});
        client.advance(500ms);
    } else {
        leavePastMeeting(client, *page);
    }
    const auto late = std::chrono::milliseconds(1'000 + (argument >> 7) % 3'000);
    client.misbehaveOnce("GET", "/settings/transcription", client.usualAnswerLate("GET", "/settings/transcription", late));
    const auto starting = resumes ? "resumeMeeting" : "toggleRecording";
    noteAddressed(client, starting, past);
    if (calendar) {
        DetectedMeetingInfo info;
        info.appName = "Calendar";
        info.calendarTitle = "Weekly sync";
        info.calendarAttendees = {"Ana", "Bo"};
        info.calendarJoinURL = "https://meet.example.com/weekly";
        const auto before = beforePress(client);
        client.delegate->statusBarManager->windowCoordinator.meetingSessionCoordinator()->showWithCalendarContext(info);
        client.advance(10ms);
        // The launch records both sources, whatever the switch showed.
        noteAdmittedSources(client, {before.underWay, true});
    } else {
        press(client, *page, starting);
    }
    client.advance(100ms);
    static const std::vector<std::string> entries{"setAudioSource", "selectMeeting",   "deleteMeeting", "startNewMeeting",
                                                  "resumeMeeting",  "toggleRecording", "cancelRecording"};
    const auto& entry = pickOf(entries, argument >> 10);
    const auto other = fmt::format("meeting-{}", (argument >> 13) % 3);
    boost::json::object payload{{"meetingId", other}};
    if (entry == "setAudioSource")
        payload = {{"enableMicrophone", !model->enableMicrophone.get()}};
    noteAddressed(client, entry, other);
    press(client, *page, entry, payload);
    client.advance(late + 1s);
    switch ((argument >> 15) % 3) {
    case 0:
        press(client, *page, "toggleRecording");
        settleRecorder(client, 6s);
        break;
    case 1:
        // Now and then the discard answers late and the person starts again meanwhile.
        if ((argument >> 17) % 2 == 0)
            client.misbehaveOnce("POST", "/meetings/{id}/discard-recording",
                                 client.usualAnswerLate("POST", "/meetings/{id}/discard-recording", 2s));
        press(client, *page, "cancelRecording");
        if ((argument >> 17) % 2 == 0)
            press(client, *page, "toggleRecording");
        settleRecorder(client, 6s);
        break;
    default:
        break;
    }
    return fmt::format("a start {} under way meets {} for {}{}", calendar ? "of the calendar's meeting" : "of the meeting page",
                       entry, other, resumes ? fmt::format(", resuming {}", past) : std::string());
}

// A recording of the microphone and the system's whole output on a system that captures it, whose
// tap may fail to start; it is stopped before the step ends, the system as it was.
std::string systemAudioRecording(SimulatedClient& client, std::uint32_t argument)
{
    auto page = meetingPage(client);
    auto model = recorderOf(client);
    if (!page || !model)
        return "no meeting window opens";
    if (model->isRecordingUnderWay() || model->isCancellingRecording()) {
        press(client, *page, "toggleRecording");
        settleRecorder(client, 4s);
        return "a recording runs: the meeting page stops it";
    }
    auto& processAudio = *client.platform->processAudio;
    const auto usual = client.platform->processInfo->operatingSystemVersion();
    client.platform->processInfo->setOperatingSystemVersion({14, 2, 0});
    if (!model->isSystemAudioAvailable.get()) {
        // The recorder was made on the older system: the window closes and opens again.
        press(client, *page, "closeWindow");
        client.advance(500ms);
        page = meetingPage(client);
        model = recorderOf(client);
        if (!page || !model || !model->isSystemAudioAvailable.get()) {
            client.platform->processInfo->setOperatingSystemVersion(usual);
            return "system audio stays unavailable";
        }
    }
    processAudio.setTapFormat(platform::audio::AudioStreamBasicDescription::float32(48'000, 2, true));
    // The output's device hands on a cycle of what its tap hears every 100 ms.
    processAudio.setCycleTiming(4'800);
    using Call = platform::headless::HeadlessProcessAudio::Call;
    struct Failure {
        const char* name;
        std::optional<Call> call;
        std::optional<platform::audio::FourCharCode> selector;
    };
    static const std::vector<Failure> failures{
        {"no failure", std::nullopt, std::nullopt},
        {"an unreadable output device", Call::propertyDataSize, platform::audio::kAudioDevicePropertyDeviceUID},
        {"a refused tap", Call::createProcessTap, std::nullopt},
        {"a refused aggregate device", Call::createAggregateDevice, std::nullopt},
        {"no failure", std::nullopt, std::nullopt},
    };
    const auto& failure = pickOf(failures, argument);
    if (failure.call)
        processAudio.failCalls(*failure.call, platform::audio::kAudioHardwareIllegalOperationError, std::nullopt, failure.selector);
    leavePastMeeting(client, *page);
    const bool microphone = (argument >> 4) % 4 != 0;
    press(client, *page, "setAudioSource", {{"enableMicrophone", microphone}, {"captureMode", "globalOutput"}});
    press(client, *page, "toggleRecording");
    client.advance(3s);
    if ((argument >> 6) % 2 == 0 && model->isRecording.get()) {
        press(client, *page, "pauseRecording");
        client.advance(1s);
        press(client, *page, "resumeRecording");
        client.advance(1s);
    }
    const auto shown = model->statusMessage.get();
    if (model->isRecording.get())
        press(client, *page, (argument >> 7) % 3 == 0 ? "cancelRecording" : "toggleRecording");
    settleRecorder(client, 10s);
    processAudio.clearFailures();
    if (!model->isRecordingUnderWay())
        client.platform->processInfo->setOperatingSystemVersion(usual);
    return fmt::format("the meeting page records {}system output with {} (\"{}\")", microphone ? "the microphone and " : "",
                       failure.name, shown);
}

// The meeting page's other intents, as its controls send them, on the shown meeting.
std::string pageIntent(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = meetingPage(client);
    if (!page)
        return "no meeting window opens";
    const bool on = (argument >> 8) % 2 == 0;
    const boost::json::object filters{
        {"queryMode", on ? "and" : "or"}, {"name", on ? "Meeting" : ""}, {"nameMode", "and"}, {"purpose", ""},
        {"purposeMode", "or"},           {"participants", "Ana"},        {"participantsMode", "and"},
        {"transcript", ""},              {"transcriptMode", "and"},      {"source", ""},
        {"sourceMode", "and"},           {"processing", on ? "complete" : "any"}, {"analysis", on ? "no_analysis" : "any"},
        {"startDate", "2026-01-01"},     {"endDate", "2026-01-03"}};
    const std::vector<std::pair<const char*, boost::json::object>> intents{
        {"setMeetingSearch", {{"text", on ? "Meeting" : ""}}},
        {"setMeetingSearchFilters", filters},
        {"loadMoreMeetings", {}},
        {"setSidebarCollapsed", {{"collapsed", on}}},
        {"setLiveTranscription", {{"enabled", on}}},
        {"setLiveEngine", {{"engine", on ? boost::json::value("whisper") : boost::json::value(nullptr)}}},
        {"setPostProcessingModel", {{"model", "whisper-small"}}},
        {"startPostProcessing", {{"operation", on ? "transcribe" : "diarize"}}},
        {"setAutomation",
         {{"autoRetranscribeOnStop", on}, {"autoAnalyzeOnComplete", !on}, {"autoAnalyzeModes", boost::json::array{"summary"}},
          {"autoAnalyzeTiming", on ? "after" : "before"}}},
        {"setAnalysisConfiguration", {{"modes", boost::json::array{"summary", "action_items"}}, {"isExpanded", on}}},
        {"deleteAnalysis", {{"filename", "summary.json"}}},
        {"copyText", {{"text", "Notes of the meeting"}, {"rich", on}}},
        {"exportAnalysis", {{"filename", "summary.json"}}},
        {"startNewMeeting", {}},
        {"updateMetadata", {{"name", "Planning"}, {"participants", "Ana, Bo"}}},
        {"focusTranscript", {{"meetingId", "meeting-0"}}},
        {"toggleWindowCollapse", {{"collapsed", on}}},
        {"chromeHeight", {{"height", 40}}},
        {"dismissAutoEnd", {}},
        {"setAudioSource", {{"enableMicrophone", on}, {"captureMode", on ? "globalOutput" : "none"}}},
        {"selectMeeting", {{"meetingId", pickOf(std::vector<std::string>{"meeting-1", "meeting-2", "meeting-4"}, argument >> 9)}}},
        {"viewAnalysis", {{"filename", "summary.json"}}},
        {"retryAnalysisModes", {{"filename", "summary.json"}, {"modes", boost::json::array{"summary"}}}},
        {"updateProposal", {{"proposalId", "p1"}, {"draftPrompt", "Draft the notes for Bo"}, {"isEditingDraft", on}}},
        {"dismissProposal", {{"proposalId", "p1"}}},
        {"restoreProposal", {{"proposalId", "p1"}}},
        {"openCompanionWindow", {}},
        {"focusCompanionItem", {{"meetingId", "meeting-1"}, {"proposalId", "p1"}}},
    };
    const auto& [intent, payload] = pickOf(intents, argument);
    const auto model = recorderOf(client);
    if (std::string_view(intent) == "startPostProcessing" && model && !model->isRecordingUnderWay()) {
        press(client, *page, "selectMeeting", {{"meetingId", on ? "meeting-1" : "meeting-2"}});
        client.advance(500ms);
    }
    press(client, *page, intent, payload);
    client.advance(std::chrono::milliseconds(200 + (argument >> 12) % 2'000));
    return fmt::format("the meeting page sends {}", intent);
}

// Past meetings with transcripts, an analysis with action items, decisions and a proposal.
void seedMeetings(SimulatedClient& client)
{
    for (int index = 1; index < 3; ++index) {
        const auto record = fmt::format(R"({{"id":"meeting-{0}","name":"Meeting {0}","participants":["Ana","Bo"],"purpose":"Plan",)"
                                        R"("start_time":"2026-01-0{1}T10:00:00Z","end_time":"2026-01-0{1}T10:30:00Z",)"
                                        R"("duration_seconds":1800,"is_post_processed":false,"session_id":"s-{0}",)"
                                        R"("audio_path":"/recordings/meeting-{0}.wav"}})",
                                        index, index + 1);
        const auto transcript = fmt::format(
            R"({{"meeting_id":"meeting-{0}","segments":[{{"start":1,"end":2.5,"text":"Hello from meeting {0}.","speaker":0}},)"
            R"({{"start":2.5,"end":4,"text":"and then we","speaker":1}},{{"start":4,"end":6,"text":"ship it on Friday.","speaker":1}}]}})",
            index);
        client.scriptUsual("GET", fmt::format("/meetings/meeting-{}", index),
                           ScriptedAnswer::json(200, R"({"metadata":)" + record + R"(,"transcript":)" + transcript + "}"));
    }
    // A grouped meeting of a microphone and a system-audio part, listed after the three.
    std::string list = "[";
    for (int index = 0; index < 3; ++index)
        list += fmt::format(R"({{"id":"meeting-{0}","name":"Meeting {0}","participants":["Ana","Bo"],"purpose":"Plan",)"
                            R"("start_time":"2026-01-0{1}T10:00:00Z","duration_seconds":1800,"is_post_processed":{2},)"
                            R"("session_id":"s-{0}"}},)",
                            index, index + 1, index == 0 ? "true" : "false");
    list += R"({"id":"meeting-4","name":"Meeting 4","participants":["Ana"],"start_time":"2026-01-05T10:00:00Z",)"
            R"("duration_seconds":600,"is_post_processed":true,"session_id":"s-4","members":[)"
            R"({"id":"part-4a","source":"microphone","is_post_processed":true,"recording_part_index":0},)"
            R"({"id":"part-4b","source":"SystemAudio","is_post_processed":true,"recording_part_index":0}]}])";
    client.scriptUsual("GET", "/meetings", ScriptedAnswer::json(200, list));
    client.scriptUsual("GET", "/meetings/search", ScriptedAnswer::json(200, list));
    for (const char* member : {"part-4a", "part-4b"})
        client.scriptUsual(
            "GET", fmt::format("/meetings/{}", member),
            ScriptedAnswer::json(200, fmt::format(R"({{"metadata":{{"id":"{0}","name":"Meeting 4","participants":["Ana"],)"
                                                  R"("start_time":"2026-01-05T10:00:00Z","duration_seconds":600,)"
                                                  R"("is_post_processed":true,"audio_source":"{1}"}},)"
                                                  R"("transcript":{{"meeting_id":"{0}","segments":[{{"start":{2},"end":{3},)"
                                                  R"("text":"Part of {0} speaks.","speaker":0}}]}}}})",
                                                  member, member == std::string("part-4a") ? "microphone" : "SystemAudio",
                                                  member == std::string("part-4a") ? 1 : 2, member == std::string("part-4a") ? 2 : 3)));
    client.scriptUsual("GET", "/meetings/{id}/analyses",
                       ScriptedAnswer::json(200, R"([{"timestamp":"2026-01-02T10:40:00Z","filename":"summary.json",)"
                                                 R"("modes":["summary","action_items","decisions"],"model_used":"qwen"}])"));
    client.scriptUsual(
        "GET", "/meetings/{id}/analyses/summary.json",
        ScriptedAnswer::json(
            200, R"({"analyzed_at":"2026-01-02T10:40:00Z","model_used":"qwen","modes_analyzed":["summary","action_items","decisions"],)"
                 R"("summary":"We ship on Friday.","action_items":[{"task":"Send notes","assigned_to":"Bo","context":"end",)"
                 R"("timestamp":5,"priority":"high"}],"decisions":[{"decision":"Ship Friday","timestamp":4,"context":"plan"}],)"
                 R"("suggested_actions":[{"id":"p1","source_task":"Send notes","suggested_agent_task":"Draft the notes",)"
                 R"("capability_type":"email","confidence":0.9,"why_nuvlo_can_help":"w","missing_information":[],)"
                 R"("requires_user_confirmation":false,"workspace_source":"meeting","execution_status":"proposed"}],)"
                 R"("transcript_duration":1800,"speaker_count":2,"processing_time":3.5,"meeting_name":"Meeting 1"})"));
    client.scriptUsual("DELETE", "/meetings/{id}/analyses/{file}", ScriptedAnswer::json(200, "{}"));
    // A transcription model to post-process with, and the run's stream: progress with new
    // segments, then its whole transcript.
    client.scriptUsual("GET", "/models/installed",
                       ScriptedAnswer::json(200, R"({"whisper":{"variants":{"small":{"name":"whisper-small",)"
                                                 R"("capabilities":["transcription"],"valid":true}}}})"));
    client.scriptUsual("POST", "/transcribe/file", ScriptedAnswer::json(200, R"({"text":"Hello from the file."})"));
    client.scriptUsual("POST", "/meetings/{id}/post-process", ScriptedAnswer::json(200, R"({"status":"started"})"));
    for (int index = 1; index < 3; ++index) {
        testing::WebSocketScript stream;
        stream.echo = false;
        stream.frames = {
            {false,
             R"({"type":"progress","stage":"transcription","overall_progress":0.4,"message":"Transcribing","eta_seconds":3,)"
             R"("current_time":700,"total_time":1800,"new_segments":[{"start":1,"end":2.5,"text":"Hello again.","speaker":0}]})",
             300ms},
            {false, R"({"type":"progress","stage":"diarization","overall_progress":0.8,"current_time":1500,"total_time":1800})", 300ms},
            {false,
             R"({"type":"complete","stage":"complete","transcript":{"segments":[{"start":1,"end":2.5,"text":"Hello again.",)"
             R"("speaker":0},{"start":2.5,"end":6,"text":"We ship it on Friday.","speaker":1}]}})",
             300ms}};
        stream.closeCode = 1000;
        client.backend->scriptWebSocket(fmt::format("/meetings/meeting-{}/post-process/status", index), stream);
    }
}

// While a recording runs the live socket sends lines: partial ones the next completes, a buffer
// still typing, lines of both speakers; now and then it says live transcription is unavailable.
std::string liveLinesArrive(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = meetingPage(client);
    const auto model = recorderOf(client);
    if (!page || !model)
        return "no meeting window opens";
    if (!model->isRecordingUnderWay()) {
        leavePastMeeting(client, *page);
        press(client, *page, "toggleRecording");
        client.advance(2s);
    }
    if (!model->isRecording.get())
        return "no recording takes the live lines";
    const auto count = 1 + argument % 4;
    double at = model->recordingClock().elapsedSeconds();
    for (std::uint32_t line = 0; line < count; ++line) {
        const bool complete = (argument >> (4 + line)) % 2 == 0;
        client.backend->sendToSockets(
            {false,
             fmt::format(R"({{"lines":[{{"text":"Line {0} of the talk,","speaker":{1},"timeline_start_seconds":{2},)"
                         R"("timeline_end_seconds":{3},"line_complete":{4}}}],"buffer_transcription":"{5}",)"
                         R"("remaining_time_transcription":0,"remaining_time_diarization":0}})",
                         line, line % 2, at, at + 1.5, complete ? "true" : "false", complete ? "" : "and then"),
             {}});
        at += 1.5;
        client.advance(300ms);
    }
    if ((argument >> 10) % 5 == 0) {
        client.backend->sendToSockets({false, R"({"lines":[],"remaining_time_transcription":0,"remaining_time_diarization":0,)"
                                              R"("status":"live_transcription_unavailable"})",
                                       {}});
        client.advance(300ms);
    }
    if ((argument >> 12) % 2 == 0) {
        press(client, *page, "toggleRecording");
        settleRecorder(client, 6s);
    }
    return fmt::format("the live socket sends {} lines", count);
}

// The person opens a past meeting's analysis in its window, which exports it as Markdown, copies
// from it or acts on its proposal.
std::string analysisWindowWork(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = meetingPage(client);
    const auto model = recorderOf(client);
    if (!page || !model)
        return "no meeting window opens";
    if (model->isRecordingUnderWay())
        return "a recording runs: no past analysis opens";
    press(client, *page, "selectMeeting", {{"meetingId", argument % 2 ? "meeting-1" : "meeting-2"}});
    client.advance(500ms);
    press(client, *page, "viewAnalysis", {{"filename", "summary.json"}});
    client.advance(1s);
    std::shared_ptr<platform::headless::HeadlessWebView> window;
    for (const auto& shown : reachablePages(client))
        if (SimulatedClient::pageName(*shown).find("meeting-analysis") != std::string::npos)
            window = shown;
    if (!window)
        return "the analysis window does not open";
    postFromPage(*window, {{"type", "reactReady"}});
    static const std::vector<std::pair<const char*, const char*>> intents{
        {"exportAnalysis", R"({})"},
        {"exportAnalysis", R"({"text":"# Notes","filenameSuggestion":"notes.md"})"},
        {"copyText", R"({"text":"Ship Friday","rich":true})"},
        {"dismissProposal", R"({"proposalId":"p1"})"},
        {"promoteProposalToTodo", R"({"proposalId":"p1"})"},
        {"focusTranscript", R"({"meetingId":"meeting-1","timestamp":4})"},
    };
    const auto& [intent, payload] = pickOf(intents, argument >> 1);
    auto body = boost::json::parse(payload).as_object();
    body["type"] = intent;
    postFromPage(*window, body);
    client.advance(500ms);
    return fmt::format("the analysis window sends {}", intent);
}

// The detection settings' page lists and searches the applications that run, and excludes or
// includes one by its bundle id.
std::string detectionSettingsApps(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "SettingsWebAssets", "Settings");
    if (!page)
        return "no settings window opens";
    auto& workspace = *client.platform->workspace;
    if (workspace.runningApplications().size() < 2) {
        auto running = workspace.runningApplications();
        running.push_back({4'101, "com.example.talk", "Talk", std::filesystem::path("/Applications/Talk.app")});
        running.push_back({4'102, "com.example.notes", "Notes"});
        running.push_back({4'103, std::nullopt, "helper"});
        workspace.setRunningApplications(std::move(running));
    }
    static const char* bridge = "nuvloMeetingDetectionSettingsBridge";
    const auto url = *page->url();
    const auto requestId = fmt::format("sim-apps-{}", argument % 100'000);
    const std::vector<std::pair<const char*, boost::json::object>> asks{
        {"requestAvailableApps", {}},
        {"requestSearchApps", {{"requestId", requestId}, {"query", (argument >> 4) % 2 ? "ta" : "com.example"}}},
        {"requestAddExcludedBundleId", {{"requestId", requestId}, {"bundleId", "com.example.talk"}}},
        {"requestRemoveExcludedBundleId", {{"requestId", requestId}, {"bundleId", "com.example.talk"}}},
        {"requestUpdateExcludedAppNames", {{"requestId", requestId}, {"names", boost::json::array{"Talk", "Notes"}}}},
    };
    const auto& [type, body] = pickOf(asks, argument);
    page->postScriptMessage(bridge, boost::json::object{{"type", "reactReady"}, {"protocolVersion", 1}}, url, true);
    client.advance(100ms);
    auto message = body;
    message["type"] = type;
    page->postScriptMessage(bridge, message, url, true);
    client.advance(500ms);
    return fmt::format("the detection settings page sends {}", type);
}

// The person picks an audio file in the upload window and has it transcribed; now and then with
// a description, or the pick is cancelled.
std::string audioFileTranscribed(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "TranscriptionWidgetWebAssets/src/entries/audio-file-upload", "   Transcribe Audio File");
    if (!page)
        return "no upload window opens";
    static const char* bridge = "audioFileUploadBridge";
    const auto url = *page->url();
    const auto send = [&](boost::json::object body) { page->postScriptMessage(bridge, body, url, true); };
    send({{"type", "reactReady"}});
    send({{"type", "selectAudioFile"}});
    client.advance(100ms);
    const auto& panels = client.platform->filePanels->openPanels();
    const bool cancels = argument % 5 == 0;
    if (panels.empty())
        return "the upload window opens no file panel";
    try {
        if (cancels)
            panels.back()->cancel();
        else
            panels.back()->choose(
                {FileURL::fromPath((client.home.path() / (argument % 5 == 1 ? "Desktop/gone.m4a" : "Desktop/clip.wav")).string())});
    } catch (const std::logic_error&) {
        return "the upload window's file panel is not running";
    }
    client.advance(100ms);
    if ((argument >> 3) % 2 == 0)
        send({{"type", "setDescription"}, {"value", "Weekly sync"}});
    send({{"type", "upload"}});
    client.advance(2s);
    return fmt::format("the upload window transcribes {}", cancels ? "no file" : argument % 5 == 1 ? "a file that is gone" : "a file");
}

// A recording under way keeps the sources it was admitted with: a change of the page under it is
// refused until it ends. The microphone may give up on its own (a failure it tells), which ends it.
std::optional<std::string> startsKeepTheirSources(SimulatedClient& client)
{
    auto& admitted = client.changes.meetingStartMicrophone;
    const auto model = recorderOf(client);
    if (!model || !model->isRecordingUnderWay()) {
        admitted.reset();
        return std::nullopt;
    }
    if (!admitted) {
        admitted = model->enableMicrophone.get();
        return std::nullopt;
    }
    if (model->enableMicrophone.get() == *admitted || model->statusMessage.get().find("Microphone") != std::string::npos)
        return std::nullopt;
    return fmt::format("a recording admitted with the microphone {} records with it {} (\"{}\")", *admitted ? "on" : "off",
                       model->enableMicrophone.get() ? "on" : "off", model->statusMessage.get());
}

// The window of a recording shows the meeting it records, no past meeting opened over it, and
// does not say a cancel ended it.
std::optional<std::string> recordingsShowTheirMeeting(SimulatedClient& client)
{
    const auto model = recorderOf(client);
    if (!model || !model->isRecording.get())
        return std::nullopt;
    if (model->isViewingPastMeeting.get())
        return fmt::format("the window of a recording shows past meeting {}", model->selectedMeetingId.get().value_or("(none)"));
    const auto& status = model->statusMessage.get();
    if (status.starts_with("Recording canceled") || status.starts_with("Canceling recording"))
        return fmt::format("the window of a recording says \"{}\"", status);
    return std::nullopt;
}

} // namespace
} // namespace meetings

Area meetingsArea()
{
    using std::chrono::seconds;
    return {"meetings",
            meetings::seedMeetings,
            {
                {"a meeting start under way meets the person", 3, meetings::startUnderWay},
                {"the live socket sends transcript lines", 2, meetings::liveLinesArrive},
                {"the analysis window works on a past analysis", 2, meetings::analysisWindowWork},
                {"the detection settings look up applications", 1, meetings::detectionSettingsApps},
                {"an audio file is transcribed", 1, meetings::audioFileTranscribed},
                {"a meeting records the system's output", 2, meetings::systemAudioRecording},
                {"the meeting page's other controls", 3, meetings::pageIntent},
            },
            {
                {"a recording under way keeps its sources", false, seconds(0), meetings::startsKeepTheirSources},
                {"a recording's window shows its meeting", false, seconds(0), meetings::recordingsShowTheirMeeting},
            }};
}

} // namespace nuvlo::simulation
