// The events a run is made of: the person's, the pages', the backend's, the system's and time's.
#include <algorithm>
#include <array>
#include <map>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Menu.h"
#include "Simulation/SimulatedClient.h"
#include "Simulation/Simulation.h"

namespace nuvlo::simulation {

namespace {

using namespace std::chrono_literals;
using platform::KeyModifiers;
using testing::ScriptedAnswer;

template <class T>
const T& pickOf(const std::vector<T>& from, std::uint32_t argument)
{
    return from[argument % from.size()];
}

std::string comboName(const platform::KeyCombination& combination)
{
    return fmt::format("key {} modifiers {:#x}", combination.keyCode, std::uint32_t(combination.modifiers));
}

// The windows a person can reach: on screen or in the Dock.
std::vector<std::shared_ptr<platform::Window>> reachableWindows(SimulatedClient& client)
{
    auto windows = client.platform->windows->windows();
    std::erase_if(windows, [](const auto& window) {
        return window->isClosed() || !(window->isVisible() || window->isMiniaturized());
    });
    return windows;
}

std::string windowName(const platform::Window& window)
{
    return fmt::format("window {} \"{}\"", window.windowNumber(), window.title());
}

// The pages of reachable windows, with their main-frame URL.
std::vector<std::shared_ptr<platform::headless::HeadlessWebView>> reachablePages(SimulatedClient& client)
{
    std::vector<std::shared_ptr<platform::headless::HeadlessWebView>> pages;
    for (const auto& window : reachableWindows(client))
        for (const auto& view : window->webViews())
            if (auto page = std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(view); page && page->url())
                pages.push_back(std::move(page));
    return pages;
}

// The names bridges know messages by, whether they read "type" or "name".
const std::vector<std::string>& messageNames()
{
    static const std::vector<std::string> names{
        "reactReady", "rendererReady", "close", "closeWidget", "requestWindowClose", "dismiss", "minimize",
        "minimizeWidget", "collapse", "expand", "requestResize", "toggleRecording", "startMeeting", "mute", "unmute",
        "copyToClipboard", "copyRichTextToClipboard", "openExternalUrl", "reportProblem", "requestUpdateSettings",
        "updateSetting", "updateToggle", "updateEnabled", "requestToggleMaster", "requestSaveApiKey",
        "requestUpdateSelectedModel", "requestDownloadModel", "detachNuvloBoardTab", "showAgentTaskFromHome",
        "evaluateSetupHotkeys", "applySetupHotkey", "resolveSetupHotkeys", "captureSetupHotkey",
        "cancelSetupHotkeyCapture", "setupAccountRefresh", "openConnectionAuth", "stopRefinementRecording",
        "toggleMinimizedState", "toggleEnableMonitoring", "complete", "error", "upload", "previewFile", "start", "stop",
        "startEnrollment", "setRouteOverride", "requestInitialState", "openThread", "detachThread", "sendMessage",
        "cancel", "retry", "submit", "openSettings", "showSettings", "openConversationThreadWindow", "nuvloBoardReady",
        "detachNuvloBoardTab", "openNativeNuvloBoardTabWindow", "openMeetingWorkspace", "requestWindowMinimize",
        "openDetachedAgentTask", "cancelRecording", "startNewAgentTaskCapture", "stopNewAgentTaskCapture",
        "startFollowUpCapture", "startRefinementRecording", "requestTokenConnect", "resultWidgetReady"};
    return names;
}

// What each page says most, by its asset folder; others take the whole vocabulary.
const std::vector<std::string>& pageVocabulary(const std::string& page)
{
    static const std::map<std::string, std::vector<std::string>> vocabularies{
        {"NuvloBoardWebAssets",
         {"nuvloBoardReady", "openConversationThreadWindow", "detachNuvloBoardTab", "bringNuvloBoardTabToFront",
          "openNativeNuvloBoardTabWindow", "openMeetingWorkspace", "requestWindowClose", "requestWindowMinimize",
          "requestWindowCollapse", "requestWindowExpand", "copyToClipboard", "openExternalUrl"}},
        {"SetupAssistantWebAssets",
         {"evaluateSetupHotkeys", "applySetupHotkey", "resolveSetupHotkeys", "captureSetupHotkey", "cancelSetupHotkeyCapture",
          "openConnectionAuth", "setupAccountRefresh", "launchAgentTaskOffer", "launchAssistantSessionOffer",
          "continueSetupAssistant", "closeSetupAssistant", "minimizeSetupAssistant", "requestPermissionStatus",
          "requestPermission"}},
        {"VoiceModePanelAssets",
         {"rendererReady", "start", "stop", "startEnrollment", "mute", "unmute", "dismiss", "minimize", "collapse", "expand"}},
        {"TranscriptionWidgetWebAssets",
         {"reactReady", "toggleRecording", "cancelRecording", "closeWidget", "minimizeWidget", "copyTranscriptionResult",
          "clearTranscription", "selectTranscriptionModel", "setLanguage", "toggleMinimizedState"}},
        {"AgentTaskWebAssets",
         {"resultWidgetReady", "startFollowUpCapture", "stopFollowUpCapture", "cancelFollowUpCapture", "cancelRunningAgentTask",
          "openDetachedAgentTask", "close", "requestTokenConnect", "dismissError"}},
        {"MeetingAssistantWebAssets",
         {"reactReady", "toggleRecording", "startNewMeeting", "pauseRecording", "resumeRecording", "cancelRecording",
          "resumeMeeting", "setAudioSource", "closeWindow", "minimizeWindow", "toggleWindowCollapse"}},
        {"AgentTaskCaptureInputWebAssets",
         {"startNewAgentTaskCapture", "stopNewAgentTaskCapture", "cancelNewAgentTaskCapture", "close", "pickFiles"}},
    };
    const auto folder = page.substr(0, page.find('/'));
    const auto found = vocabularies.find(folder);
    return found == vocabularies.end() ? messageNames() : found->second;
}

const std::vector<std::string>& closeNames()
{
    static const std::vector<std::string> names{"close", "closeWidget", "requestWindowClose", "dismiss"};
    return names;
}

// A body in the shape most bridges read, with a payload the named action may take.
boost::json::object messageBody(const std::string& name, std::uint32_t argument)
{
    static const std::array<const char*, 5> ids{"agent_task", "transcribe_audio", "home_board_toggle", "conversation_toggle",
                                                 "assistantSession"};
    boost::json::object payload{{"id", ids[(argument >> 8) % ids.size()]},
                                {"enabled", (argument >> 12) % 2 == 0},
                                {"value", (argument >> 13) % 2 == 0 ? boost::json::value("en") : boost::json::value(7)},
                                {"url", "https://example.com/x"},
                                {"text", "hello " + SimulatedClient::plantedSecrets()[5]}};
    if ((argument >> 14) % 2 == 0)
        payload["binding"] = boost::json::object{{"key", "K"}, {"modifiers", boost::json::array{"control", "option"}}};
    return {{"type", name}, {"name", name}, {"action", name}, {"protocolVersion", 1}, {"payload", payload},
            {"id", payload["id"]}, {"url", "https://example.com/x"},
            {"conversationId", fmt::format("conversation-{}", (argument >> 18) % 3)},
            {"meetingId", fmt::format("meeting-{}", (argument >> 18) % 3)},
            {"taskId", fmt::format("task-{}", (argument >> 18) % 3)}, {"tab", "conversations"},
            {"requestId", fmt::format("sim-{}", argument % 1000)}, {"data", payload}};
}

boost::json::value mutatedBody(std::uint32_t argument)
{
    const auto& name = pickOf(messageNames(), argument);
    switch ((argument >> 16) % 6) {
    case 0:
        return nullptr;
    case 1:
        return boost::json::array{name, 1, nullptr};
    case 2:
        return boost::json::object{{"type", 42}, {"name", boost::json::array{}}, {"payload", "text"}};
    case 3:
        return boost::json::object{{"type", name}, {"name", name}, {"payload", nullptr}, {"requestId", 7}};
    case 4:
        return boost::json::object{{"type", std::string(5000, 'x')}};
    default:
        return boost::json::value(name);
    }
}

// Posts `body` from the page's main frame to each of its handlers: the one that speaks the
// message acts, the others ignore it. `body` sees the page's name.
std::string postToPage(SimulatedClient& client, std::uint32_t argument,
                       const std::function<boost::json::value(const std::string&)>& body, int times = 1)
{
    const auto pages = reachablePages(client);
    if (pages.empty())
        return "no page open";
    const auto& page = pickOf(pages, argument);
    const auto name = SimulatedClient::pageName(*page);
    const auto sent = body(name);
    for (int time = 0; time < times; ++time)
        for (const auto& handler : page->configuration().userContentController->handlerNames(platform::ContentWorld::page))
            page->postScriptMessage(handler, sent, *page->url(), true);
    return fmt::format("page {} posts {}{}", name, boost::json::serialize(sent).substr(0, 160),
                       times > 1 ? fmt::format(" ×{}", times) : "");
}

// A message of the page's own vocabulary mostly, of any page's now and then.
boost::json::value pageMessage(const std::string& page, std::uint32_t argument)
{
    const auto& names = (argument >> 28) % 4 == 0 ? messageNames() : pageVocabulary(page);
    return messageBody(pickOf(names, argument >> 8), argument);
}

std::string tapHotKey(SimulatedClient& client, std::uint32_t argument, runtime::Duration held)
{
    const auto registered = client.platform->hotKeys->registered();
    if (registered.empty())
        return "no hot key registered";
    const auto combination = pickOf(registered, argument);
    client.platform->hotKeys->press(combination);
    client.advance(held);
    client.platform->hotKeys->release(combination);
    return fmt::format("{} held {} ms", comboName(combination), std::chrono::duration_cast<std::chrono::milliseconds>(held).count());
}

std::string chooseStatusMenuItem(SimulatedClient& client, std::uint32_t argument)
{
    if (!client.delegate->statusBarManager || !client.delegate->statusBarManager->statusBarItem.statusMenu)
        return "no status menu";
    std::vector<const platform::MenuItem*> items;
    for (const auto& item : client.delegate->statusBarManager->statusBarItem.statusMenu->items())
        // Left out: the quick assist reads the selection with a wait bounded on the clock while the
        // main thread blocks; the upload
        // window is kept by the process while open and would outlive the run's runtime.
        if (!item.isSeparator && !item.isHidden && item.isEnabled && item.action && item.title != "Quit"
            && item.title.find("Quick Assist") == std::string::npos && item.title.find("Transcribe Audio File") == std::string::npos)
            items.push_back(&item);
    if (items.empty())
        return "no item to choose";
    const auto* item = pickOf(items, argument);
    const auto title = item->title;
    const auto action = item->action;
    // A choice may read a setting synchronously, a wait bounded on the clock while the main thread
    // blocks (the dictation widget's show): a clock hand moves virtual time meanwhile.
    client.env.whileBlocked(std::chrono::seconds(60), action);
    return "chose \"" + title + "\"";
}

std::string closeWindow(SimulatedClient& client, std::uint32_t argument, int path)
{
    const auto windows = reachableWindows(client);
    if (windows.empty())
        return "no window to close";
    const auto window = pickOf(windows, argument);
    const auto name = windowName(*window);
    switch (path) {
    case 0:
        window->performClose();
        return "close button of " + name;
    case 1: {
        const platform::KeyEvent commandW{platform::KeyEventType::keyDown, 13, KeyModifiers::command, "w", "w",
                                          window->windowNumber()};
        if (const auto passed = client.platform->keyEvents->send(commandW, platform::headless::KeyEventTarget::thisApplication))
            if (auto* headless = dynamic_cast<platform::headless::HeadlessWindow*>(window.get()))
                headless->performKeyEquivalent(*passed);
        return "Command-W in " + name;
    }
    default:
        window->miniaturize();
        return "minimised " + name;
    }
}

std::string typeKey(SimulatedClient& client, std::uint32_t argument)
{
    const auto key = client.platform->windows->keyWindow();
    const char letter = char('a' + argument % 26);
    const platform::KeyEvent event{platform::KeyEventType::keyDown, std::uint16_t(argument % 50),
                                   (argument >> 8) % 2 ? KeyModifiers::control : KeyModifiers::none, std::string(1, letter),
                                   std::string(1, letter), key ? key->windowNumber() : 0};
    const bool swallowed = !client.platform->keyEvents->send(event, platform::headless::KeyEventTarget::thisApplication);
    return fmt::format("typed '{}' into {}{}", letter, key ? windowName(*key) : "no window", swallowed ? " (swallowed)" : "");
}

std::string paste(SimulatedClient& client, std::uint32_t argument)
{
    auto& pasteboard = *client.platform->pasteboard;
    pasteboard.clearContents();
    pasteboard.setData(platform::PasteboardType::plainText, argument % 2 ? "a note to paste" : std::string(3000, 'p'));
    const auto key = client.platform->windows->keyWindow();
    const platform::KeyEvent commandV{platform::KeyEventType::keyDown, 9, KeyModifiers::command, "v", "v",
                                      key ? key->windowNumber() : 0};
    client.platform->keyEvents->send(commandV, platform::headless::KeyEventTarget::thisApplication);
    return "copied a text and pressed Command-V in " + (key ? windowName(*key) : std::string("no window"));
}

// The next answer of a route the client used misbehaves; the ones after are the usual.
std::string misbehave(SimulatedClient& client, std::uint32_t argument, const std::string& how,
                      const std::function<ScriptedAnswer(const SimulatedClient::Route&)>& answerFor)
{
    auto routes = client.requestedRoutes();
    std::erase_if(routes, [](const SimulatedClient::Route& route) {
        return route.path.ends_with("/ws") || route.path == "/shutdown" || route.method == "OPTIONS";
    });
    if (routes.empty())
        return "no route asked for";
    const auto& route = pickOf(routes, argument);
    client.misbehaveOnce(route.method, route.path, answerFor(route));
    return fmt::format("the next {} {} {}", route.method, route.path, how);
}

std::string socketFrame(SimulatedClient& client, std::uint32_t argument)
{
    static const std::vector<std::string> frames{
        R"({"type":"meeting_detected","data":{"prompt_id":"p1","title":"Stand-up","app_name":"Zoom"}})",
        R"({"type":"meeting_detected","data":{"prompt_id":"p1","expired":true}})",
        R"({"type":"scheduled_run_started","data":{"run_id":"r1","title":"Digest"}})",
        R"({"type":"proactive_suggestion","data":{"id":"s1","text":"Try this"}})",
        R"({"type":"settings_changed","data":{"resource":"hotkeys"}})",
        R"({"type":"agent_task_update","data":{"task_id":"t1","status":"running"}})",
        R"({"type":"error","message":"refresh_token=)" + SimulatedClient::plantedSecrets()[2] + R"("})",
        R"({"type":)",
        R"([1,2,3])",
    };
    const auto& frame = pickOf(frames, argument);
    client.backend->sendToSockets({false, frame});
    return "every socket gets " + frame.substr(0, 80);
}

std::string restartBackend(SimulatedClient& client, std::uint32_t argument)
{
    client.backend->stopListening();
    client.backend->dropConnections();
    const auto down = std::chrono::milliseconds(argument % 20'000);
    client.advance(down);
    client.backend->resumeListening();
    return fmt::format("the backend restarts, down {} ms", down.count());
}

// The next 100 ms of the ramp, at the rate the device declares.
platform::audio::PCMBuffer rampBuffer(SimulatedClient& client)
{
    constexpr std::uint32_t frames = 1'600;
    auto buffer = *platform::audio::PCMBuffer::make(*platform::audio::AudioFormat::float32(16'000, 1), frames);
    buffer.setFrameLength(frames);
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        buffer.channel(0)[frame] = float(SimulatedClient::rampSample(client.nextSample + frame)) / 32'768.0f;
    return buffer;
}

// Buffers of the ramp, one per 100 ms as a device gives them, to every engine that taps the
// microphone; each sample goes to one engine only, so a backup's samples tell where they came from.
std::string deliverMicrophone(SimulatedClient& client, std::uint32_t argument)
{
    std::uint32_t accepted = 0;
    for (std::uint32_t buffer = 0; buffer < 1 + argument % 10; ++buffer) {
        for (const auto& engine : client.platform->audioEngines->engines()) {
            if (!engine->isRunning() || !engine->hasTap())
                continue;
            const auto samples = rampBuffer(client);
            if (!engine->deliver(samples))
                continue;
            client.deliveries.push_back({engine.get(), client.nextSample, samples.frameLength(), client.backupsDiskRefusing});
            client.nextSample += samples.frameLength();
            ++accepted;
        }
        client.advance(100ms);
    }
    return fmt::format("the microphone delivers {} buffer(s)", accepted);
}

std::string changeMicrophone(SimulatedClient& client, std::uint32_t argument)
{
    int engines = 0;
    for (const auto& engine : client.platform->audioEngines->engines())
        if (engine->isRunning()) {
            engine->changeConfiguration(argument % 2 == 0);
            ++engines;
        }
    return fmt::format("the audio device changes under {} engine(s){}", engines, argument % 2 == 0 ? ", stopping them" : "");
}

std::string diskFault(SimulatedClient& client, std::uint32_t argument)
{
    using platform::headless::FileOperation;
    static const std::array<FileOperation, 4> operations{FileOperation::write, FileOperation::read, FileOperation::status,
                                                         FileOperation::access};
    static const std::array<const char*, 3> places{"Documents/Nuvlo/Recordings", "Library", ""};
    const auto operation = operations[argument % operations.size()];
    const auto place = client.home.path() / places[(argument >> 4) % places.size()];
    client.platform->fileSystem->injectFault(place, operation);
    client.fileSystem->injectFault(place, operation);
    client.backupsDiskRefusing = client.backupsDiskRefusing || (argument >> 4) % places.size() != 1;
    return fmt::format("the disk refuses operation {} under ~/{}", int(operation), places[(argument >> 4) % places.size()]);
}

boost::asio::awaitable<void> startMeetingRecording(std::shared_ptr<meeting::LiveTranscriptionViewModel> recorder)
{
    auto start = recorder->startRecording();
    co_await std::move(start);
}

boost::asio::awaitable<void> resumeMeetingCapture(std::shared_ptr<meeting::LiveTranscriptionViewModel> recorder)
{
    auto resume = recorder->resumeCapture();
    co_await std::move(resume);
}

// The meeting recorder starts, stops, pauses or resumes, as its window's buttons have it do.
std::string meetingRecorder(SimulatedClient& client, std::uint32_t argument)
{
    if (!client.delegate->statusBarManager)
        return "no meeting recorder";
    const auto coordinator = client.delegate->statusBarManager->windowCoordinator.meetingSessionCoordinator();
    const auto recorder = coordinator ? coordinator->ensureSession() : nullptr;
    if (!recorder)
        return "no meeting recorder";
    const auto& executor = client.env.runtime().mainExecutor();
    switch (argument % 4) {
    case 0:
        boost::asio::co_spawn(executor, startMeetingRecording(recorder), boost::asio::detached);
        return "the meeting recorder starts";
    case 1:
        recorder->stopRecording(argument % 8 < 4);
        return "the meeting recorder stops";
    case 2:
        recorder->pauseCapture();
        return "the meeting recorder pauses";
    default:
        boost::asio::co_spawn(executor, resumeMeetingCapture(recorder), boost::asio::detached);
        return "the meeting recorder resumes";
    }
}

std::string sleepAndWake(SimulatedClient& client, std::uint32_t argument)
{
    const auto asleep = std::chrono::minutes(1 + argument % 60);
    client.platform->sessionState->setDisplayAsleep(true);
    client.env.clock().advanceTimeOnly(asleep);
    client.platform->sessionState->setDisplayAsleep(false);
    client.advance(10ms);
    return fmt::format("the machine sleeps {} min and wakes", asleep.count());
}

std::string lockScreen(SimulatedClient& client, std::uint32_t)
{
    auto& session = *client.platform->sessionState;
    session.setScreenLocked(!session.isScreenLocked());
    return session.isScreenLocked() ? "the screen locks" : "the screen unlocks";
}

} // namespace

const std::vector<Event>& catalogue()
{
    static const std::vector<Event> events{
        {"tap a hot key", 6, [](SimulatedClient& c, std::uint32_t a) { return tapHotKey(c, a, 60ms); }},
        {"hold a hot key", 4,
         [](SimulatedClient& c, std::uint32_t a) { return tapHotKey(c, a, std::chrono::milliseconds(300 + a % 4000)); }},
        {"press a hot key twice", 2,
         [](SimulatedClient& c, std::uint32_t a) { return tapHotKey(c, a, 20ms) + ", then " + tapHotKey(c, a, 20ms); }},
        {"choose a status menu item", 8, chooseStatusMenuItem},
        {"close a window with its button", 3, [](SimulatedClient& c, std::uint32_t a) { return closeWindow(c, a, 0); }},
        {"close a window with Command-W", 3, [](SimulatedClient& c, std::uint32_t a) { return closeWindow(c, a, 1); }},
        {"minimise a window", 1, [](SimulatedClient& c, std::uint32_t a) { return closeWindow(c, a, 2); }},
        {"the page closes its window", 3,
         [](SimulatedClient& c, std::uint32_t a) {
             return postToPage(c, a, [&](const std::string&) { return boost::json::value(messageBody(pickOf(closeNames(), a >> 8), a)); });
         }},
        {"type a key", 2, typeKey},
        {"copy and paste", 1, paste},
        {"a page message", 8,
         [](SimulatedClient& c, std::uint32_t a) {
             return postToPage(c, a, [&](const std::string& page) { return pageMessage(page, a); });
         }},
        {"a page message repeated", 2,
         [](SimulatedClient& c, std::uint32_t a) {
             return postToPage(c, a, [&](const std::string& page) { return pageMessage(page, a); }, 2 + a % 3);
         }},
        {"a mutated page message", 2,
         [](SimulatedClient& c, std::uint32_t a) { return postToPage(c, a, [&](const std::string&) { return mutatedBody(a); }); }},
        {"a route answers late", 3,
         [](SimulatedClient& c, std::uint32_t a) {
             const auto delay = std::chrono::milliseconds(1'000 + a % 60'000);
             return misbehave(c, a >> 3, fmt::format("answers after {} ms", delay.count()),
                              [&](const SimulatedClient::Route& route) { return c.usualAnswerLate(route.method, route.path, delay); });
         }},
        {"a route fails", 3,
         [](SimulatedClient& c, std::uint32_t a) {
             static const std::array<int, 5> statuses{500, 502, 401, 422, 503};
             const int status = statuses[a % statuses.size()];
             return misbehave(c, a >> 3, fmt::format("fails {} echoing secrets", status), [status](const SimulatedClient::Route&) {
                 return ScriptedAnswer::json(status, SimulatedClient::secretEchoingError());
             });
         }},
        {"a route drops its connection", 2,
         [](SimulatedClient& c, std::uint32_t a) {
             return misbehave(c, a, "drops the connection", [](const SimulatedClient::Route&) { return ScriptedAnswer::dropped(); });
         }},
        {"a route answers garbled", 2,
         [](SimulatedClient& c, std::uint32_t a) {
             return misbehave(c, a >> 1, "answers garbled", [a](const SimulatedClient::Route&) {
                 return a % 2 ? ScriptedAnswer::json(200, R"({"status":"success","settings":)")
                              : ScriptedAnswer::garbageBytes("HTTP/1.1 200 OK\r\nContent-Length: 9999\r\n\r\n{\"sta");
             });
         }},
        {"a route hangs", 1,
         [](SimulatedClient& c, std::uint32_t a) {
             return misbehave(c, a, "hangs", [](const SimulatedClient::Route&) { return ScriptedAnswer::hanging(); });
         }},
        {"a socket frame", 4, socketFrame},
        {"the sockets close", 1,
         [](SimulatedClient& c, std::uint32_t a) {
             c.backend->closeSockets(a % 2 ? 1011 : 1000, "going away");
             return std::string("the backend closes every socket");
         }},
        {"the backend restarts", 1, restartBackend},
        {"microphone audio", 4, deliverMicrophone},
        {"the audio device changes", 1, changeMicrophone},
        {"the microphone fails to start", 1,
         [](SimulatedClient& c, std::uint32_t a) {
             const bool fails = a % 2 == 0;
             c.platform->audioEngines->setStartFailure(fails ? std::optional<std::string>("device busy") : std::nullopt);
             return std::string(fails ? "microphones now fail to start" : "microphones start again");
         }},
        {"the disk fails", 1, diskFault},
        {"the disk heals", 1,
         [](SimulatedClient& c, std::uint32_t) {
             c.platform->fileSystem->removeFaults();
             c.fileSystem->removeFaults();
             c.backupsDiskRefusing = false;
             return std::string("the disk heals");
         }},
        {"the screen locks or unlocks", 1, lockScreen},
        {"the meeting recorder", 3, meetingRecorder},
        {"open the setup assistant", 1,
         [](SimulatedClient& c, std::uint32_t) {
             c.delegate->presentSetupAssistantWindowFromDelegate();
             return std::string("the setup assistant opens");
         }},
        {"the machine sleeps and wakes", 1, sleepAndWake},
        {"time passes", 14,
         [](SimulatedClient& c, std::uint32_t a) {
             const auto span = std::chrono::milliseconds(a % 60'001);
             c.advance(span);
             return fmt::format("{} ms pass", span.count());
         }},
    };
    return events;
}

} // namespace nuvlo::simulation
