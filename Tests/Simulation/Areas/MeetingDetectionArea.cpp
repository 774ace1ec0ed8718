// Meetings the backend finds by another application's audio or by the calendar: the system's
// audio processes and calendar as the client reads them, the detected-meeting panel and its cards,
// the automatic start (armed or a calendar launch) through its ending, end and expiry, system
// audio recorded while applications come and go, the scheduled-run panel and the permission
// prompts. Its rules: an automatic end binds only the recording its start began, no prompt shows
// over a recording, and a detected meeting opens only a web or call link.
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWebView.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWebView.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"
#include "Simulation/SocketFrames.h"

namespace nuvlo::simulation {

namespace detection {
namespace {

using namespace std::chrono_literals;
using platform::headless::HeadlessProcessAudio;

// The meeting applications of the socket frames' table, in its order, with their process ids.
constexpr std::array<const char*, 3> apps{"us.zoom.xos", "com.microsoft.teams2", "com.apple.FaceTime"};
constexpr std::array<const char*, 3> appNames{"Zoom", "Teams", "FaceTime"};

std::string appOf(std::uint32_t argument) { return apps[(argument >> 8) % apps.size()]; }

std::shared_ptr<meeting::MeetingSessionCoordinator> sessionOf(SimulatedClient& client)
{
    const auto& manager = client.delegate->statusBarManager;
    return manager ? manager->windowCoordinator.meetingSessionCoordinatorStorage() : nullptr;
}

std::shared_ptr<meeting::LiveTranscriptionViewModel> recorderOf(SimulatedClient& client)
{
    const auto session = sessionOf(client);
    return session ? session->viewModel() : nullptr;
}

// Every prompt is held back while a recording is under way; one held back while a detected
// launch is pending may still come back as that launch's card when its start is refused.
bool promptsHeldBack(SimulatedClient& client)
{
    const auto session = sessionOf(client);
    return session && session->shouldSuppressDetectedMeetingPrompt() && !session->isDetectedMeetingLaunchPending();
}

std::string promptKeyOf(const boost::json::object& payload)
{
    const auto* meeting = payload.if_contains("meeting");
    const auto* object = meeting ? meeting->if_object() : nullptr;
    if (!object)
        return {};
    for (const char* key : {"prompt_key", "calendar_event_id"})
        if (const auto* value = object->if_contains(key); value && value->is_string())
            return std::string(value->get_string());
    return {};
}

// Sends a detected meeting, noting a prompt the client must hold back because a recording is
// under way before and after it lands.
std::string sendDetected(SimulatedClient& client, const boost::json::object& payload)
{
    const bool heldBefore = promptsHeldBack(client);
    auto did = sendSocketFrame(client, payload);
    const auto key = promptKeyOf(payload);
    if (heldBefore && promptsHeldBack(client))
        client.changes.promptsHeldBack.insert(key);
    else
        client.changes.promptsHeldBack.erase(key);
    return did;
}

// A calendar meeting's join link: a web call, a call scheme, or one that is neither (a script, a
// file, a web host under another scheme), which must never open.
std::string joinLinkOf(SimulatedClient& client, std::uint32_t argument, const std::string& n)
{
    static const std::array<const char*, 6> links{"https://example.com/j/{}",
                                                  "https://zoom.us/j/9{}",
                                                  "zoommtg://zoom.us/join?confno=9{}",
                                                  "javascript://zoom.us/%0Aalert({})",
                                                  "file:///etc/passwd#{}",
                                                  "ftp://zoom.us/j/{}"};
    const auto index = (argument >> 20) % links.size();
    auto link = fmt::format(fmt::runtime(links[index]), n);
    if (index >= 3)
        client.changes.hostileJoinLinks.insert(link);
    return link;
}

// The `variant`th detected-meeting frame (0 a prompt, 1 an application's automatic start, 2 a
// calendar's), with a calendar meeting's join link picked by the step's number.
boost::json::object detectedFrame(SimulatedClient& client, std::size_t variant, std::uint32_t argument, bool asPrompt)
{
    auto payload = socketPayload(client, "meeting_detected", variant, argument);
    auto& meeting = payload["meeting"].as_object();
    if (variant == 2)
        meeting["calendar_join_url"] = joinLinkOf(client, argument, std::to_string((argument >> 8) % 3));
    if (asPrompt)
        meeting["mode"] = "prompt";
    return payload;
}

std::shared_ptr<platform::headless::HeadlessWebView> detectedPanelPage(SimulatedClient& client)
{
    const auto& controller = client.delegate->meetingDetectedMiniPanelController;
    const auto& host = controller ? controller->webViewHost() : nullptr;
    return host ? std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(host->webView()) : nullptr;
}

std::string postToDetectedPanel(SimulatedClient& client, const boost::json::object& body)
{
    const auto page = detectedPanelPage(client);
    if (!page || !page->url())
        return "no detected-meeting panel";
    postFromPage(*page, body);
    client.advance(50ms);
    return fmt::format("the detected-meeting panel's page says {}", body.at("type").as_string().c_str());
}

// The card the person acts on: one shown, or a key the panel never had.
std::string cardKey(SimulatedClient& client, std::uint32_t argument)
{
    const auto& controller = client.delegate->meetingDetectedMiniPanelController;
    if (!controller || controller->meetings.empty() || argument % 7 == 0)
        return fmt::format("audio:{}", appOf(argument));
    return pickOf(controller->meetings, argument >> 3).promptKey;
}

std::string panelAction(SimulatedClient& client, std::uint32_t argument, bool starts)
{
    postToDetectedPanel(client, {{"type", "reactReady"}});
    const auto key = cardKey(client, argument);
    return postToDetectedPanel(client, {{"type", starts ? "startMeeting" : "dismissMeeting"}, {"promptKey", key}}) + " for " + key;
}

boost::asio::awaitable<void> startRecording(std::shared_ptr<meeting::LiveTranscriptionViewModel> recorder)
{
    auto start = recorder->startRecording();
    co_await std::move(start);
}

// The system's audio process of a meeting application, made or changed: it runs, plays, listens.
std::uint32_t runApp(SimulatedClient& client, std::size_t app, bool input, bool output)
{
    auto& audio = *client.platform->processAudio;
    const int pid = 4'000 + int(app) * 100;
    HeadlessProcessAudio::ProcessSpec spec{pid, apps[app], input || output, output, input};
    auto& known = client.changes.meetingApps;
    const auto found = known.find(apps[app]);
    if (found != known.end() && audio.objectExists(found->second)) {
        audio.updateProcess(found->second, spec);
        return found->second;
    }
    const auto object = audio.addProcess(spec);
    known.insert_or_assign(apps[app], object);
    // A steady tone of its own per application, so a tap hears which one it took.
    audio.setProcessSignal(object, [app](std::uint64_t frame, std::uint32_t) {
        return float(((frame / (20 + app * 7)) % 2) ? 0.2 : -0.2);
    });
    std::vector<platform::RunningApplication> running;
    for (std::size_t index = 0; index < apps.size(); ++index)
        if (known.contains(apps[index]) && audio.objectExists(known.at(apps[index])))
            running.push_back({4'000 + int(index) * 100, apps[index], appNames[index], std::nullopt});
    client.platform->workspace->setRunningApplications(std::move(running));
    return object;
}

void quitApp(SimulatedClient& client, std::size_t app)
{
    auto& known = client.changes.meetingApps;
    if (const auto found = known.find(apps[app]); found != known.end()) {
        client.platform->processAudio->removeObject(found->second);
        known.erase(found);
    }
}

// Another application starts or stops using the microphone or playing audio, or quits; the
// backend's probe reads the list, and it may then tell the meeting it found or its end.
std::string anotherAppsAudio(SimulatedClient& client, std::uint32_t argument)
{
    const auto app = (argument >> 8) % apps.size();
    std::string did;
    switch (argument % 5) {
    case 0:
        runApp(client, app, true, true);
        did = fmt::format("{} starts a call", apps[app]);
        break;
    case 1:
        runApp(client, app, false, true);
        did = fmt::format("{} plays audio", apps[app]);
        break;
    case 2:
        runApp(client, app, false, false);
        did = fmt::format("{} stops using audio", apps[app]);
        break;
    case 3:
        quitApp(client, app);
        did = fmt::format("{} quits", apps[app]);
        break;
    default:
        // Property reads that fail: the probe reports what it could read.
        client.platform->processAudio->failCalls(HeadlessProcessAudio::Call::propertyData, -50);
        did = "the system's audio properties fail";
        break;
    }
    auto probe = socketPayload(client, "audio_activity_probe", 0, argument);
    if ((argument >> 4) % 2)
        probe["excluded_bundle_ids"] = boost::json::array{apps[(app + 1) % apps.size()]};
    sendSocketFrame(client, probe);
    client.advance(200ms);
    client.platform->processAudio->clearFailures();
    const bool inCall = argument % 5 < 2;
    if ((argument >> 5) % 3 == 0)
        sendDetected(client, inCall ? detectedFrame(client, (argument >> 7) % 2, argument, false)
                                    : socketPayload(client, "meeting_ended", 0, argument));
    return did + ", the backend probes the audio processes";
}

// The calendar: its access and an event under way now, read by the backend's probe, which may
// then tell the meeting with its join link.
std::string calendarMeeting(SimulatedClient& client, std::uint32_t argument)
{
    auto& calendar = *client.platform->calendar;
    static const std::array<platform::CalendarAuthorization, 3> access{
        platform::CalendarAuthorization::fullAccess, platform::CalendarAuthorization::denied,
        platform::CalendarAuthorization::notDetermined};
    calendar.setAuthorization(access[argument % 4 == 3 ? 1 + (argument >> 2) % 2 : 0]);
    const auto n = std::to_string((argument >> 8) % 3);
    const auto now = client.env.clock().wallNow();
    calendar.addEvent({"ev-" + n, std::nullopt, "Stand-up " + n, "Work", {{std::string("Ann")}},
                       now - 2min, now + 28min, false, joinLinkOf(client, argument, n), "Room " + n,
                       "Join: " + joinLinkOf(client, argument >> 3, n), std::nullopt});
    sendSocketFrame(client, socketPayload(client, "meeting_calendar_probe", 0, argument));
    client.advance(200ms);
    if ((argument >> 4) % 2)
        sendDetected(client, detectedFrame(client, 2, argument, (argument >> 5) % 2 == 0));
    return fmt::format("a calendar meeting ev-{} is under way, the backend probes the calendar", n);
}

// A detected meeting from its card to its end, the person starting it, dismissing it or leaving
// it (to be reminded later) and the backend ending or expiring it, with time between.
std::string detectedMeetingFlow(SimulatedClient& client, std::uint32_t argument)
{
    const auto variant = argument % 3;
    sendDetected(client, detectedFrame(client, variant, argument, true));
    client.advance(300ms);
    std::string did = fmt::format("a meeting detected ({})", variant == 2 ? "calendar" : appOf(argument));
    switch ((argument >> 2) % 4) {
    case 0:
        did += ", " + panelAction(client, argument, true);
        client.advance(1s);
        break;
    case 1:
        did += ", " + panelAction(client, argument, false);
        break;
    case 2:
        postToDetectedPanel(client, {{"type", "requestResize"}, {"width", 200 + int(argument % 300)}, {"height", 90}});
        did += ", left for later";
        break;
    default:
        did += ", the person looks away";
        break;
    }
    client.advance(2s);
    switch ((argument >> 4) % 4) {
    case 0:
        sendSocketFrame(client, socketPayload(client, "meeting_prompt_expired", 0, argument));
        return did + ", then it expires";
    case 1:
        sendSocketFrame(client, socketPayload(client, "meeting_ending", 0, argument));
        client.advance(3s);
        sendSocketFrame(client, socketPayload(client, "meeting_end_canceled", 0, argument));
        return did + ", its end comes and is called off";
    case 2:
        sendSocketFrame(client, socketPayload(client, "meeting_ending", 0, argument));
        client.advance(5s);
        sendSocketFrame(client, socketPayload(client, "meeting_ended", 0, argument));
        client.advance(1s);
        return did + ", then it ends";
    default:
        return did;
    }
}

// A meeting the backend starts at once (armed for its application, or a calendar's launch),
// whose application is then reported, ends, or calls its end off.
std::string automaticStart(SimulatedClient& client, std::uint32_t argument)
{
    const bool calendar = argument % 2;
    sendDetected(client, detectedFrame(client, calendar ? 2 : 1, argument, false));
    client.advance(std::chrono::milliseconds(200 + (argument >> 2) % 4 * 600));
    std::string did = calendar ? "a calendar meeting starts by itself" : "an application's meeting starts by itself";
    if (calendar && (argument >> 4) % 2) {
        // The application the call runs in, which the recording then follows.
        sendDetected(client, detectedFrame(client, 0, argument, true));
        did += ", its application is reported";
    }
    switch ((argument >> 5) % 4) {
    case 0:
        sendSocketFrame(client, socketPayload(client, "meeting_ending", 0, argument));
        client.advance(std::chrono::seconds(1 + (argument >> 7) % 40));
        return did + ", its end counts down";
    case 1:
        sendSocketFrame(client, socketPayload(client, "meeting_ending", 0, argument));
        client.advance(2s);
        sendSocketFrame(client, socketPayload(client, "meeting_end_canceled", 0, argument));
        return did + ", its end is called off";
    case 2:
        sendSocketFrame(client, socketPayload(client, "meeting_ended", 0, argument));
        client.advance(1s);
        return did + ", then it ends";
    default:
        return did;
    }
}

// The detected-meeting panel's page on its own: ready twice, a start or dismiss of any key, a
// size of any number.
std::string detectedPanelPageSays(SimulatedClient& client, std::uint32_t argument)
{
    switch (argument % 5) {
    case 0:
        postToDetectedPanel(client, {{"type", "reactReady"}});
        return postToDetectedPanel(client, {{"type", "reactReady"}});
    case 1:
        return panelAction(client, argument, true);
    case 2:
        return panelAction(client, argument, false);
    case 3: {
        static const std::array<double, 5> sizes{0, -40, 1e9, 260, 150.5};
        return postToDetectedPanel(client, {{"type", "requestResize"},
                                            {"width", sizes[(argument >> 3) % sizes.size()]},
                                            {"height", sizes[(argument >> 6) % sizes.size()]}});
    }
    default:
        return postToDetectedPanel(client, {{"type", "startMeeting"}, {"promptKey", 42}});
    }
}

// System audio while recording: the source chosen on the meeting page (an application's tap, the
// whole output, none), applications coming and going, a tap that fails to start, the output
// device changing, and the recording started or stopped around them.
std::string systemAudioAround(SimulatedClient& client, std::uint32_t argument)
{
    auto& audio = *client.platform->processAudio;
    const auto app = (argument >> 8) % apps.size();
    std::string did;
    switch (argument % 7) {
    case 0:
    case 1: {
        runApp(client, app, argument % 2, true);
        client.advance(1500ms);
        const auto page = pageOf(client, "MeetingAssistantWebAssets", "Vuvorediz");
        const auto recorder = recorderOf(client);
        if (!page || !recorder)
            return "no meeting window opens";
        boost::json::object body{{"type", "setAudioSource"}, {"enableMicrophone", (argument >> 3) % 4 != 0}};
        static const std::array<const char*, 3> modes{"selectedProcess", "globalOutput", "none"};
        body["captureMode"] = modes[(argument >> 5) % modes.size()];
        for (const auto& group : recorder->availableAudioProcesses.get())
            for (const auto& process : group.processes)
                if (process.bundleID == apps[app])
                    body["processId"] = process.id;
        postFromPage(*page, body);
        client.advance(100ms);
        did = fmt::format("the meeting page records {} with {}", body["captureMode"].as_string().c_str(), apps[app]);
        const auto session = sessionOf(client);
        if (recorder->isRecordingUnderWay() || !session || session->isDetectedMeetingLaunchPending())
            break;
        // A short recording on a system with taps, which ends before the taps go again: a tap
        // records for as long as virtual time runs.
        client.platform->processInfo->setOperatingSystemVersion({14, 2, 0});
        boost::asio::co_spawn(client.env.runtime().mainExecutor(), startRecording(recorder), boost::asio::detached);
        client.advance(1500ms);
        static const std::array<const char*, 4> meanwhile{"nothing else", "the application quits", "the output device changes",
                                                          "the application stops playing"};
        const auto what = (argument >> 7) % meanwhile.size();
        if (what == 1)
            quitApp(client, app);
        else if (what == 2)
            audio.setDefaultOutputDevice(fmt::format("Headphones{}", (argument >> 9) % 3));
        else if (what == 3)
            runApp(client, app, false, false);
        client.advance(1s);
        recorder->stopRecording((argument >> 11) % 2);
        client.advance(300ms);
        client.platform->processInfo->setOperatingSystemVersion({14, 0, 0});
        return did + ", records 2.5 s while " + meanwhile[what] + ", stops";
    }
    case 2:
        quitApp(client, app);
        did = fmt::format("{} quits", apps[app]);
        break;
    case 3:
        audio.failCalls((argument >> 3) % 2 ? HeadlessProcessAudio::Call::createProcessTap : HeadlessProcessAudio::Call::startDevice,
                        -66);
        did = "the next taps fail to start";
        break;
    case 4:
        audio.setDefaultOutputDevice(fmt::format("Headphones{}", (argument >> 3) % 3));
        did = "the output device changes";
        break;
    case 5:
        audio.clearFailures();
        did = "taps start again";
        break;
    default:
        did = "";
        break;
    }
    if (const auto recorder = recorderOf(client); recorder && (argument >> 12) % 3 == 0) {
        if (recorder->isRecording.get()) {
            recorder->stopRecording((argument >> 14) % 2);
            did += (did.empty() ? "" : ", ") + std::string("the meeting recorder stops");
        } else {
            boost::asio::co_spawn(client.env.runtime().mainExecutor(), startRecording(recorder), boost::asio::detached);
            did += (did.empty() ? "" : ", ") + std::string("the meeting recorder starts");
        }
    }
    client.advance(std::chrono::milliseconds(500 + (argument >> 16) % 4 * 500));
    return did.empty() ? "system audio plays on" : did;
}

// The scheduled-run panel from a run's start to its end or a missed run, and what its page does.
std::string scheduledRunPanel(SimulatedClient& client, std::uint32_t argument)
{
    static const std::array<const char*, 3> kinds{"scheduled_agent_task_run_started", "scheduled_agent_task_run_completed",
                                                  "scheduled_agent_task_missed"};
    const auto kind = kinds[argument % 4 == 3 ? 2 : argument % 2];
    auto did = sendSocketFrame(client, socketPayload(client, kind, 0, argument));
    client.advance(300ms);
    const auto& controller = client.delegate->scheduledRunMiniPanelController;
    const auto& host = controller ? controller->webViewHost() : nullptr;
    const auto page = host ? std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(host->webView()) : nullptr;
    if (!page || !page->url())
        return did;
    const auto run = fmt::format("run-{}", (argument >> 8) % 3);
    static const std::array<const char*, 7> names{"reactReady",    "dismissRow",   "minimizePanel", "dismissPanel",
                                                  "panelEmpty",    "requestResize", "openAgentTaskInResultWidget"};
    const auto name = names[(argument >> 2) % names.size()];
    boost::json::object body{{"type", name}, {"runId", run}, {"agentTaskId", fmt::format("task-{}", (argument >> 8) % 3)}};
    if (std::string_view(name) == "requestResize") {
        body["width"] = 320 + int(argument % 200);
        body["height"] = (argument >> 5) % 2 ? 1e7 : 120.0;
    }
    postFromPage(*page, body);
    // The panel's fade and what comes after it.
    client.advance(std::chrono::milliseconds(100 + (argument >> 10) % 3 * 300));
    return fmt::format("the scheduled-run panel shows {} and its page says {}", kind, name);
}

// The system's permission prompts: a permission the person has not decided, denies or grants,
// asked for by the setup assistant or the permissions pane, answered or left open a while.
std::string permissionPrompt(SimulatedClient& client, std::uint32_t argument)
{
    using platform::audio::MicrophoneAuthorization;
    auto& microphone = *client.platform->microphonePermission;
    static const std::array<const char*, 5> kinds{"microphone", "accessibility", "screen_recording", "input_monitoring",
                                                  "apple_events"};
    const auto kind = kinds[argument % kinds.size()];
    const bool allows = (argument >> 2) % 2;
    switch (argument % kinds.size()) {
    case 0:
        microphone.setStatus(allows ? MicrophoneAuthorization::notDetermined
                                    : (argument >> 3) % 2 ? MicrophoneAuthorization::denied : MicrophoneAuthorization::restricted);
        break;
    case 1:
        client.platform->accessibility->setTrusted(allows);
        break;
    case 2:
        client.platform->screenCapture->setAccessGranted(allows);
        break;
    case 3:
        client.platform->keyEvents->setInputMonitoringGranted(allows);
        break;
    default: {
        // The system's answer to the Apple-event probe: allowed, not permitted, not yet asked, no script.
        static const std::array<platform::ScriptResult, 4> answers{
            platform::ScriptResult{.boolean = true}, platform::ScriptResult{.error = boost::json::object{{"NSAppleScriptErrorNumber", -1743}}},
            platform::ScriptResult{.error = boost::json::object{{"NSAppleScriptErrorNumber", -600}}},
            platform::ScriptResult{.notBuilt = true}};
        client.platform->scriptInterpreter->scriptResults({answers[(argument >> 2) % answers.size()]});
        break;
    }
    }
    const auto id = fmt::format("perm-{}", argument % 97);
    // Every page that speaks permissions asks: the setup assistant and the permissions pane.
    const auto pages = reachablePages(client);
    for (const auto& page : pages) {
        postFromPage(*page, {{"type", "requestPermission"}, {"requestId", id}, {"kind", kind}});
        postFromPage(*page, {{"type", "requestPermissionStatus"}, {"requestId", id + "s"}});
    }
    const auto asked = fmt::format("{} page(s)", pages.size());
    client.advance(500ms);
    const bool grants = (argument >> 6) % 3 != 0;
    if (microphone.pendingRequestCount() > 0)
        microphone.answer(grants);
    client.advance(500ms);
    // The person grants what the client needs again: the other events record as before.
    microphone.setStatus(MicrophoneAuthorization::authorized);
    client.platform->accessibility->setTrusted(true);
    client.platform->screenCapture->setAccessGranted(true);
    client.platform->keyEvents->setInputMonitoringGranted(true);
    client.platform->scriptInterpreter->scriptResults({});
    return fmt::format("{} is asked for ({}) and {}", kind, asked, grants ? "granted" : "denied");
}

// The meeting-detection pane's own record changed while its reload answers late: the core's event
// on the first of its table's rows, which are this pane's.
std::string detectionPaneReloadsLate(SimulatedClient& client, std::uint32_t argument)
{
    for (const auto& event : catalogue())
        if (event.name == "a settings pane reloads late around a change") {
            // Its reload answers a second late: the answer lands within the step.
            auto did = event.act(client, argument % 5);
            client.advance(std::chrono::milliseconds(1'500 + (argument >> 3) % 8 * 1'000));
            return did;
        }
    return "no settings pane reloads";
}

// A detected meeting's start binds its recording to the application's end only once the
// recording runs: a binding with no recording was set by a start that did not take.
std::optional<std::string> endBindingOnlyOnItsRecording(SimulatedClient& client)
{
    const auto recorder = recorderOf(client);
    if (!recorder || recorder->isRecording.get() || (!recorder->autoStartedBundleID && !recorder->isAwaitingAutoEndSource))
        return std::nullopt;
    return fmt::format("no recording runs, yet its automatic end is bound to {}",
                       recorder->autoStartedBundleID.value_or("the first application reported"));
}

// While a recording is under way no prompt shows: one the backend sent then is never a card.
std::optional<std::string> noPromptOverARecording(SimulatedClient& client)
{
    // Once the recording is over a prompt may show again, whoever sends it.
    auto& held = client.changes.promptsHeldBack;
    if (!promptsHeldBack(client))
        held.clear();
    const auto& controller = client.delegate->meetingDetectedMiniPanelController;
    if (!controller)
        return std::nullopt;
    for (const auto& card : controller->meetings)
        if (held.contains(card.promptKey))
            return fmt::format("the prompt {} sent while a recording was under way shows a card", card.promptKey);
    return std::nullopt;
}

// A detected meeting opens its join link only when it is a web or call link.
std::optional<std::string> onlyWebOrCallLinksOpen(SimulatedClient& client)
{
    for (const auto& url : client.platform->workspace->openedURLs())
        if (client.changes.hostileJoinLinks.contains(url))
            return fmt::format("a detected meeting opened its join link {}", url);
    return std::nullopt;
}

void seed(SimulatedClient& client)
{
    // A system that lists the applications playing audio for the meeting page to choose from;
    // its taps stay off, since a tap records for as long as virtual time runs and a recorder's
    // stop waits for its backup to close.
    client.platform->processInfo->setOperatingSystemVersion({14, 0, 0});
    // Half a second a cycle of 16 kHz mono: each cycle is a deadline the run settles in real time,
    // and a recorder's stop waits for the cycle under way.
    client.platform->processAudio->setTapFormat(platform::audio::AudioStreamBasicDescription::float32(16'000, 1, true));
    client.platform->processAudio->setCycleTiming(8'000);
    client.scriptUsual("POST", "/meeting-detection/prompt/dismiss", testing::ScriptedAnswer::json(200, R"({"status":"success"})"));
    runApp(client, 0, false, false);
}

} // namespace
} // namespace detection

Area meetingDetectionArea()
{
    using namespace detection;
    using std::chrono::seconds;
    return {"meeting detection",
            seed,
            {
                {"another application's audio comes or goes", 2, anotherAppsAudio},
                {"a calendar meeting is under way", 1, calendarMeeting},
                {"a detected meeting from its card to its end", 3, detectedMeetingFlow},
                {"a detected meeting starts by itself", 2, automaticStart},
                {"the detected-meeting panel's page says", 1, detectedPanelPageSays},
                {"system audio while applications come and go", 2, systemAudioAround},
                {"the scheduled-run panel's life", 1, scheduledRunPanel},
                {"a permission is asked for", 2, permissionPrompt},
                {"the meeting-detection pane reloads late around a change", 2, detectionPaneReloadsLate},
            },
            {
                {"an automatic end binds only its own recording", false, seconds(0), endBindingOnlyOnItsRecording},
                {"no prompt over a recording", false, seconds(0), noPromptOverARecording},
                {"a detected meeting opens only web or call links", false, seconds(0), onlyWebOrCallLinksOpen},
            }};
}

} // namespace nuvlo::simulation
