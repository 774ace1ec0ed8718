// Voice mode and dictation: a conversation meeting another recording (a slow device's pause, a
// stop waiting for the backend's close), a voice socket that opens late, a dictation through its
// transcript, and the lone-modifier double presses that start dictation and the writing assistant.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "App/StatusBar/StatusBarManager.h"
#include "App/Transcription/TranscriptionWindowController.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

namespace voice {
namespace {

using namespace std::chrono_literals;
using platform::KeyModifiers;
using platform::headless::HeadlessWebView;

const char* const voicePath = "/voice-mode/ws";
const char* const dictationPage = "TranscriptionWidgetWebAssets/src/entries/transcription-widget";
const char* const uploadPage = "TranscriptionWidgetWebAssets/src/entries/audio-file-upload";
// A second of 16 kHz mono silence, whole, beside the droppable files.
const char* const spokenFile = "Desktop/spoken.wav";

std::string silentWav()
{
    constexpr std::uint32_t rate = 16'000;
    constexpr std::uint32_t dataBytes = rate * 2;
    std::string bytes;
    const auto put32 = [&](std::uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&](std::uint16_t value) { bytes.append(reinterpret_cast<const char*>(&value), 2); };
    bytes += "RIFF";
    put32(36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    bytes += "data";
    put32(dataBytes);
    bytes.append(dataBytes, '\0');
    return bytes;
}

// A core event's own work, as a step of that event would do it.
std::string coreEvent(SimulatedClient& client, std::string_view name, std::uint32_t argument)
{
    for (const auto& event : catalogue())
        if (event.name == name)
            return event.act(client, argument);
    return {};
}

// The person's stop: what each voice socket had heard by then is kept for the rule on what follows it.
void noteVoiceStop(SimulatedClient& client)
{
    const auto sockets = client.backend->sockets();
    for (std::size_t at = 0; at < sockets.size(); ++at)
        if (sockets[at].upgrade.path == voicePath && sockets[at].open)
            client.changes.voiceFramesAtStop.insert_or_assign(at, sockets[at].frames.size());
}

void postToEveryHandler(HeadlessWebView& page, const char* type)
{
    const boost::json::object body{{"type", type}, {"protocolVersion", 1}};
    for (const auto& handler : page.configuration().userContentController->handlerNames(platform::ContentWorld::page))
        page.postScriptMessage(handler, body, *page.url(), true);
}

VoiceModePhase voicePhase()
{
    const auto& slot = VoiceModeCoordinator::sharedSlot();
    return slot ? slot->phase.get() : VoiceModePhase::of(VoiceModePhase::Kind::off);
}

// Voice mode started from its panel and listening, or why not.
std::string startVoice(SimulatedClient& client, std::shared_ptr<HeadlessWebView>& panel)
{
    panel = pageOf(client, "VoiceModePanelAssets", "Voice Mode…");
    if (!panel)
        return "no voice panel opens";
    postToEveryHandler(*panel, "start");
    client.advance(3s);
    if (!voicePhase().is(VoiceModePhase::Kind::listening))
        return fmt::format("voice mode shows \"{}\" after its start", voicePhase().name());
    return {};
}

using Engines = std::vector<std::shared_ptr<platform::headless::HeadlessAudioEngine>>;

Engines runningEngines(SimulatedClient& client)
{
    Engines engines;
    for (const auto& engine : client.platform->audioEngines->engines())
        if (engine->isRunning() && engine->hasTap())
            engines.push_back(engine);
    return engines;
}

// The dictation widget's page starts a dictation, which records from the microphone's first buffer.
std::shared_ptr<HeadlessWebView> startDictation(SimulatedClient& client, std::uint32_t argument)
{
    const auto widget = pageOf(client, dictationPage, "Transcription");
    if (!widget)
        return nullptr;
    postFromPage(*widget, {{"type", "reactReady"}, {"protocolVersion", 1}});
    postFromPage(*widget, {{"type", "toggleRecording"}, {"protocolVersion", 1}});
    client.advance(100ms);
    coreEvent(client, "microphone audio", argument % 3);
    return widget;
}

// Voice mode listens when a dictation takes the microphone: the dictation's device is slow to
// pause as it stops, or the person stops voice mode as the dictation starts (before or after in
// the same turn) while the stop waits for the backend's close. Each moment of the wait is seen.
std::string conversationMeetsDictation(SimulatedClient& client, std::uint32_t argument)
{
    std::shared_ptr<HeadlessWebView> panel;
    if (auto why = startVoice(client, panel); !why.empty())
        return why;
    const bool slowPause = argument % 2 == 0;
    if (slowPause) {
        const auto before = runningEngines(client);
        const auto widget = startDictation(client, argument >> 4);
        if (!widget)
            return "no dictation widget opens";
        client.advance(500ms);
        // The dictation's device alone: one paused on the main thread would hold it.
        auto engines = runningEngines(client);
        std::erase_if(engines, [&](const auto& engine) { return std::ranges::find(before, engine) != before.end(); });
        for (const auto& engine : engines)
            engine->holdPauses(true);
        postFromPage(*widget, {{"type", (argument >> 1) % 2 ? "stopRecording" : "cancelRecording"}, {"protocolVersion", 1}});
        const auto slow = std::chrono::milliseconds(100 + (argument >> 8) % 900);
        client.advance(slow);
        noteBreakMidStep(client, "one microphone holder");
        for (const auto& engine : engines)
            engine->holdPauses(false);
        client.advance(1s);
        return fmt::format("voice mode listens, a dictation takes the microphone and stops, its device {} ms slow to pause "
                           "({} engine(s)), voice mode \"{}\"",
                           slow.count(), engines.size(), voicePhase().name());
    }
    const bool stopFirst = (argument >> 1) % 2 == 0;
    noteVoiceStop(client);
    if (stopFirst)
        postToEveryHandler(*panel, "stop");
    const auto widget = startDictation(client, argument >> 4);
    if (!stopFirst)
        postToEveryHandler(*panel, "stop");
    // The stop's own time lets the backend's close or its wait's end land.
    client.changes.voiceWish = PersonsChanges::VoiceWish{false, client.changes.step};
    if (!widget) {
        client.advance(2s);
        return "voice mode listens and the person stops it, but no dictation widget opens";
    }
    client.advance(300ms);
    noteBreakMidStep(client, "one microphone holder");
    client.advance(2s);
    postFromPage(*widget, {{"type", "cancelRecording"}, {"protocolVersion", 1}});
    client.advance(500ms);
    return fmt::format("voice mode listens, the person stops it {} a dictation starts, the stop waits for the backend",
                       stopFirst ? "as" : "just after");
}

// The backend answers the voice socket's upgrade late; the person stops voice mode while it
// opens (or just after), and now and then starts it again.
std::string voiceSocketOpensLate(SimulatedClient& client, std::uint32_t argument)
{
    const auto panel = pageOf(client, "VoiceModePanelAssets", "Voice Mode…");
    if (!panel)
        return "no voice panel opens";
    if (!voicePhase().isOffOrFailed()) {
        noteVoiceStop(client);
        postToEveryHandler(*panel, "stop");
        client.advance(3s);
    }
    const auto late = std::chrono::milliseconds(200 + argument % 1'500);
    testing::WebSocketScript script;
    script.echo = false;
    script.frames = {{false, R"({"type":"ready"})"}};
    script.acceptAfter = late;
    client.backend->scriptWebSocket(voicePath, script);
    postToEveryHandler(*panel, "start");
    const auto before = std::chrono::milliseconds((argument >> 12) % (late.count() + 300));
    client.advance(before);
    noteVoiceStop(client);
    postToEveryHandler(*panel, "stop");
    const bool again = (argument >> 24) % 3 == 0;
    if (again)
        postToEveryHandler(*panel, "start");
    client.changes.voiceWish = PersonsChanges::VoiceWish{again, client.changes.step};
    script.acceptAfter = {};
    client.advance(late + 3s);
    client.backend->scriptWebSocket(voicePath, script);
    return fmt::format("the voice socket opens after {} ms, the person stops voice mode {} ms after its start{}", late.count(),
                       before.count(), again ? " and starts it again" : "");
}

// The voice backend talks: after its ready it hears the person, speaks a reply (its audio
// streamed), plays an earcon and goes idle, and now and then stops its playback, reports an error
// or ends the session itself; the person listens and speaks meanwhile, then stops or stays.
std::string voiceBackendSpeaks(SimulatedClient& client, std::uint32_t argument)
{
    const auto panel = pageOf(client, "VoiceModePanelAssets", "Voice Mode…");
    if (!panel)
        return "no voice panel opens";
    if (!voicePhase().isOffOrFailed())
        return "voice mode runs already";
    std::string audio = std::string("\x02\x07\x00\x00\x00") + std::string(3'200, '\x10');
    std::vector<testing::ScriptedFrame> frames{{false, R"({"type":"ready","mode":"session","voice":"calm"})"},
                                               {false, R"({"type":"state","state":"engaged"})", 300ms},
                                               {false, R"({"type":"heard","text":"what time is it"})", 200ms},
                                               {false, R"({"type":"state","state":"speaking"})", 100ms},
                                               {false, R"({"type":"speech_start","speech_id":7,"text":"It is noon."})", 50ms},
                                               {true, audio, 50ms},
                                               {true, audio, 50ms},
                                               {false, R"({"type":"speech_end","speech_id":7})", 100ms},
                                               {false, R"({"type":"earcon","name":"done"})", 100ms}};
    static const std::vector<std::pair<const char*, const char*>> endings{
        {"goes idle", R"({"type":"state","state":"idle"})"},
        {"stops its playback", R"({"type":"stop_playback"})"},
        {"reports an error", R"({"type":"error","code":"model","message":"the voice model failed"})"},
        {"ends the session", R"({"type":"closed","reason":"goodbye"})"},
        {"sends a state it has not", R"({"type":"state","state":"dreaming"})"},
    };
    const auto& [ending, last] = pickOf(endings, argument);
    frames.push_back({false, last, 100ms});
    testing::WebSocketScript script;
    script.echo = false;
    script.frames = frames;
    client.backend->scriptWebSocket(voicePath, script);
    postToEveryHandler(*panel, "start");
    client.advance(1s);
    coreEvent(client, "microphone audio", 5 + argument % 5);
    client.advance(2s);
    const bool stops = (argument >> 8) % 2 == 0;
    if (stops) {
        noteVoiceStop(client);
        postToEveryHandler(*panel, "stop");
        client.changes.voiceWish = PersonsChanges::VoiceWish{false, client.changes.step};
    }
    client.advance(3s);
    testing::WebSocketScript usual;
    usual.echo = false;
    usual.frames = {{false, R"({"type":"ready"})"}};
    client.backend->scriptWebSocket(voicePath, usual);
    return fmt::format("the voice backend hears, speaks and {}{}, voice mode \"{}\"", ending, stops ? ", the person stops it" : "",
                       voicePhase().name());
}

// A dictation runs to the backend's word on it over the event socket: its transcript (spaced and
// cased for the normaliser), progress first, a failure, a cancel, or the socket closing; then the
// person copies, edits or clears it, or closes the widget.
std::string dictationToItsTranscript(SimulatedClient& client, std::uint32_t argument)
{
    const auto widget = startDictation(client, argument);
    if (!widget)
        return "no dictation widget opens";
    client.advance(std::chrono::milliseconds(argument % 1'500));
    postFromPage(*widget, {{"type", "toggleRecording"}, {"protocolVersion", 1}});
    client.advance(100ms);
    static const std::vector<std::pair<const char*, std::vector<const char*>>> answers{
        {"its transcript",
         {R"({"event":"transcription_started"})",
          R"({"event":"transcription_progress","data":{"current_time_seconds":1.5,"audio_duration_seconds":3.0}})",
          R"({"event":"transcription_completed","data":"  hello   world . new line ,comma  "})"}},
        {"its transcript at once", {R"({"event":"transcription_completed","data":"Okay so period  done"})"}},
        {"a progress message", {R"({"event":"transcription_progress","data":{"message":"Loading the model"}})"}},
        {"its failure", {R"({"event":"transcription_failed","error":"the model crashed"})"}},
        {"a ready model", {R"({"event":"transcription_model_ready"})", R"({"event":"transcription_completed","data":"ok"})"}},
        {"an empty transcript", {R"({"event":"transcription_completed","data":""})"}},
        {"the socket's close", {}},
    };
    const auto& [what, frames] = pickOf(answers, argument >> 8);
    if (frames.empty())
        client.backend->closeSockets(1011, "going away");
    for (const auto* frame : frames) {
        client.backend->sendToSockets({false, frame});
        client.advance(200ms);
    }
    static const std::vector<const char*> after{"copyMarkdown", "copyRichText", "clearTranscription", "enterEditMode",
                                                "closeWidget",  "toggleRecording", "minimizeWidget"};
    const auto* then = pickOf(after, argument >> 12);
    postFromPage(*widget, {{"type", then}, {"protocolVersion", 1}});
    if (std::string_view(then) == "enterEditMode") {
        client.advance(100ms);
        postFromPage(*widget, {{"type", "applyEdits"}, {"text", "edited text"}, {"protocolVersion", 1}});
    }
    client.advance(1s);
    return fmt::format("a dictation ends and the backend sends {}, then the widget asks {}", what, then);
}

// The person picks a file in the audio-file window (a whole recording, a file that is no audio,
// one gone since, or none), describes it, picks a language and uploads it; the backend answers
// with its transcript, plain text, a failure or late; then the person copies it, or cancels.
std::string audioFileTranscribed(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, uploadPage, "   Transcribe Audio File");
    if (!page)
        return "no audio-file window opens";
    postFromPage(*page, {{"type", "reactReady"}, {"protocolVersion", 1}});
    const auto panelsBefore = client.platform->filePanels->openPanels().size();
    postFromPage(*page, {{"type", "selectAudioFile"}, {"protocolVersion", 1}});
    client.advance(100ms);
    static const std::vector<std::string> files{spokenFile, "Desktop/clip.wav", "Desktop/note.txt", "Desktop/gone.m4a", ""};
    const auto& file = pickOf(files, argument);
    const auto& panels = client.platform->filePanels->openPanels();
    if (panels.size() > panelsBefore && panels.back()->isRunning()) {
        if (file.empty())
            panels.back()->cancel();
        else
            panels.back()->choose({"file://" + (client.home.path() / file).string()});
    }
    client.advance(200ms);
    postFromPage(*page, {{"type", "setDescription"}, {"value", "weekly sync"}, {"protocolVersion", 1}});
    postFromPage(*page, {{"type", "setLanguage"}, {"value", (argument >> 4) % 2 ? "de" : "en"}, {"protocolVersion", 1}});
    static const std::vector<std::pair<const char*, testing::ScriptedAnswer>> answers{
        {"its transcript", testing::ScriptedAnswer::json(200, R"({"text":"  okay the weekly sync  ","duration":1.0})")},
        {"plain text", testing::ScriptedAnswer::json(200, "just words")},
        {"a failure", testing::ScriptedAnswer::json(500, R"({"detail":"the model failed"})")},
        {"its transcript late", [] {
             auto answer = testing::ScriptedAnswer::json(200, R"({"text":"late words"})");
             answer.delay = 4s;
             return answer;
         }()},
    };
    const auto& [how, answer] = pickOf(answers, argument >> 8);
    client.misbehaveOnce("POST", "/transcribe/file", answer);
    postFromPage(*page, {{"type", "upload"}, {"protocolVersion", 1}});
    client.advance(std::chrono::milliseconds(500 + (argument >> 12) % 5'000));
    static const std::vector<const char*> then{"copyTranscriptionResult", "dismissError", "clearSelectedFile", "cancel", "minimize"};
    const auto* last = pickOf(then, argument >> 16);
    postFromPage(*page, {{"type", last}, {"protocolVersion", 1}});
    client.advance(500ms);
    return fmt::format("the audio-file window uploads {} and the backend answers {}, then the page asks {}",
                       file.empty() ? "no file" : file, how, last);
}

// The pointer crosses the dictation widget, full or minimised to its bubble, and clicks where it
// stops: on the bubble's parts, the header's drag strip or the page, as the window server would.
std::string pointerOverTheDictationWidget(SimulatedClient& client, std::uint32_t argument)
{
    const auto widget = pageOf(client, dictationPage, "Transcription");
    if (!widget)
        return "no dictation widget opens";
    if ((argument >> 20) % 3 == 0) {
        postFromPage(*widget, {{"type", "toggleMinimizedState"}, {"protocolVersion", 1}});
        client.advance(300ms);
    }
    std::shared_ptr<platform::Window> window;
    for (const auto& reachable : reachableWindows(client))
        for (const auto& view : reachable->webViews())
            if (view == widget)
                window = reachable;
    const auto content = window ? window->contentView() : nullptr;
    if (!content)
        return "the dictation widget has no window on screen";
    const auto size = content->bounds().size;
    const platform::Point at{double(argument % 1'000) / 1'000 * size.width, double((argument >> 10) % 1'000) / 1'000 * size.height};
    const auto view = content->hitTest(at);
    if (!view)
        return fmt::format("the pointer misses the dictation widget at ({:.0f}, {:.0f})", at.x, at.y);
    const platform::MouseEvent event{at, 1 + int((argument >> 24) % 2), KeyModifiers::none};
    view->updateTrackingAreas();
    view->mouseEntered(event);
    view->mouseMoved(event);
    view->mouseDown(event);
    client.advance(100ms);
    view->mouseExited(event);
    client.advance(100ms);
    return fmt::format("the pointer crosses the dictation widget ({:.0f}x{:.0f}) and clicks at ({:.0f}, {:.0f})", size.width,
                       size.height, at.x, at.y);
}

TranscriptionRecordingLifecycle dictationLifecycle(SimulatedClient& client)
{
    const auto& statusBar = client.delegate->statusBarManager;
    const auto controller = statusBar ? statusBar->transcriptionController : nullptr;
    const auto model = controller ? controller->viewModel() : nullptr;
    return model ? model->recordingLifecycle.get() : TranscriptionRecordingLifecycle::idle;
}

// A lone modifier pressed twice (the dictation's Command, the writing assistant's Option), the
// second press held while the microphone speaks, in this application or another; now and then
// once only, with a second modifier between, or held until the screen locks, whose lock hides the
// key-up. Keys pressed while the screen is locked reach no application.
std::string modifierPressedTwice(SimulatedClient& client, std::uint32_t argument)
{
    auto& session = *client.platform->sessionState;
    if (session.isScreenLocked())
        return "the screen is locked: the modifier presses reach no application";
    static const std::vector<std::pair<const char*, KeyModifiers>> modifiers{
        {"Command", KeyModifiers::command}, {"Option", KeyModifiers::option}, {"Control", KeyModifiers::control}};
    const auto& [name, modifier] = pickOf(modifiers, argument);
    const auto target = (argument >> 2) % 3 ? platform::headless::KeyEventTarget::otherApplication
                                            : platform::headless::KeyEventTarget::thisApplication;
    auto& keys = *client.platform->keyEvents;
    const auto gap = std::chrono::milliseconds(40 + (argument >> 4) % 250);
    const auto buffers = (argument >> 12) % 20;
    const int presses = (argument >> 24) % 5 == 0 ? 1 : 2;
    const bool mixed = (argument >> 27) % 6 == 0;
    const bool locks = (argument >> 29) % 4 == 0;
    const bool dictationIdle = dictationLifecycle(client) != TranscriptionRecordingLifecycle::recording;
    // Tens of milliseconds apart, finer than the tickers' deadlines: each change is taken, then
    // only the clock moves on.
    const auto after = [&](runtime::Duration span) {
        client.env.settle();
        client.env.clock().advanceTimeOnly(span);
    };
    for (int press = 0; press < presses; ++press) {
        keys.sendFlagsChanged(modifier | (mixed && press == 1 ? KeyModifiers::shift : KeyModifiers::none), target);
        if (press + 1 < presses) {
            after(30ms);
            keys.sendFlagsChanged(KeyModifiers::none, target);
            after(gap);
            continue;
        }
        // The second press is held while the person speaks, a buffer each 100 ms.
        client.advance(50ms);
        for (std::uint32_t buffer = 0; buffer < buffers; ++buffer)
            coreEvent(client, "microphone audio", 0);
        if (locks) {
            coreEvent(client, "the screen locks or unlocks", 0);
            client.advance(300ms);
        } else {
            keys.sendFlagsChanged(KeyModifiers::none, target);
        }
    }
    const auto held = std::chrono::milliseconds(50 + 100 * buffers);
    client.advance(500ms);
    // A dictation the push-to-talk began and the person let go of (or the lock ended) is judged.
    if (modifier == KeyModifiers::command && presses == 2 && !mixed && dictationIdle && held >= 750ms)
        client.changes.pushToTalkLetGoAt = client.changes.step;
    return fmt::format("{} pressed {} time(s) {} ms apart in {}, the last held {} ms{}{}", name, presses, gap.count(),
                       target == platform::headless::KeyEventTarget::otherApplication ? "another application" : "the client",
                       held.count(), mixed ? ", Shift with it" : "", locks ? " until the screen locks" : "");
}

// A push-to-talk dictation the person let go of, or whose hold a lock ended, records no more.
std::optional<std::string> pushToTalkEndsAtItsRelease(SimulatedClient& client)
{
    if (client.changes.pushToTalkLetGoAt != client.changes.step)
        return std::nullopt;
    if (dictationLifecycle(client) == TranscriptionRecordingLifecycle::recording)
        return "the dictation still records after the person let go of its push-to-talk";
    return std::nullopt;
}

// A dictation ends and the next starts while a meeting recording starts beside it and one of
// the client's routes hangs, the screen locking before, between or after; each moment is seen.
std::string dictationRestartsAcrossALock(SimulatedClient& client, std::uint32_t argument)
{
    auto& session = *client.platform->sessionState;
    const auto lock = [&] {
        if (!session.isScreenLocked())
            coreEvent(client, "the screen locks or unlocks", 0);
        noteBreakMidStep(client, "one microphone holder");
    };
    const auto order = argument % 3;
    const auto hung = coreEvent(client, "a route hangs", argument >> 2);
    if (order == 0)
        lock();
    coreEvent(client, "the meeting recorder", 0);
    client.advance(std::chrono::milliseconds((argument >> 8) % 500));
    noteBreakMidStep(client, "one microphone holder");
    if (order == 1)
        lock();
    const auto restart = coreEvent(client, "a dictation ends and the next starts", argument >> 4);
    noteBreakMidStep(client, "one microphone holder");
    if (order == 2)
        lock();
    coreEvent(client, "microphone audio", argument >> 12);
    noteBreakMidStep(client, "one microphone holder");
    if (session.isScreenLocked() && (argument >> 20) % 2 == 0)
        coreEvent(client, "the screen locks or unlocks", 0);
    client.advance(1s);
    return fmt::format("{}; the meeting recorder starts and {}, the screen locking {}", hung, restart,
                       std::array{"first", "between", "after"}[order]);
}

// Every voice socket's first frame is its hello, a session says nothing after its stop, and one
// the person stopped before it greeted never greets: the backend never hears of a session the
// person ended, nor a message ahead of its greeting.
std::optional<std::string> voiceSessionsGreetFirstAndEndAtTheirStop(SimulatedClient& client)
{
    const auto sockets = client.backend->sockets();
    for (std::size_t index = 0; index < sockets.size(); ++index) {
        const auto& socket = sockets[index];
        if (socket.upgrade.path != voicePath)
            continue;
        const auto personStopped = client.changes.voiceFramesAtStop.find(index);
        bool stopped = false;
        for (std::size_t at = 0; at < socket.frames.size(); ++at) {
            const auto& frame = socket.frames[at];
            const auto text = frame.binary ? std::string("audio") : frame.data;
            const bool isStop = text.find(R"("type":"stop")") != std::string::npos;
            const bool isHello = text.find(R"("type":"hello")") != std::string::npos;
            if (stopped)
                return fmt::format("a voice session sent {} after its stop", text);
            if (isHello && personStopped != client.changes.voiceFramesAtStop.end() && at >= personStopped->second)
                return "a voice session the person had stopped sent its hello";
            if (at == 0 && !isHello)
                return fmt::format("a voice session's first frame is {}, not its hello", text);
            stopped = isStop;
        }
    }
    return std::nullopt;
}

void seed(SimulatedClient& client)
{
    client.home.write(spokenFile, silentWav());
    // Push-to-talk on: a held second press of the dictation's modifier records until its release.
    client.backend->seedSettings("/settings/transcription",
                                 R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                                 R"("selected_model":"whisper-small","is_widget_minimized":false,"enable_push_to_talk":true,)"
                                 R"("push_to_talk_threshold_ms":750,"live_transcription_by_default":true,)"
                                 R"("text_replacements":[{"source":"okay","replacement":"OK"}]})");
}

} // namespace
} // namespace voice

Area voiceAndDictationArea()
{
    using namespace voice;
    return {"voice and dictation",
            seed,
            {
                {"voice mode meets a dictation", 3, conversationMeetsDictation},
                {"the voice socket opens late around a stop", 2, voiceSocketOpensLate},
                {"the voice backend speaks", 1, voiceBackendSpeaks},
                {"a dictation runs to its transcript", 3, dictationToItsTranscript},
                {"a modifier pressed twice", 3, modifierPressedTwice},
                {"a dictation restarts across a lock beside a meeting", 1, dictationRestartsAcrossALock},
                {"an audio file is transcribed", 2, audioFileTranscribed},
                {"the pointer over the dictation widget", 1, pointerOverTheDictationWidget},
            },
            {
                {"a voice session greets first and ends at its stop", false, std::chrono::seconds(0),
                 voiceSessionsGreetFirstAndEndAtTheirStop},
                {"a push-to-talk dictation ends at its release", false, std::chrono::seconds(0), pushToTalkEndsAtItsRelease},
            }};
}

} // namespace nuvlo::simulation
