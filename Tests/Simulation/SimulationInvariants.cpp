// The client's rules, checked after every step.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/Onboarding/SetupTaskPaneController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/StatusBar/StatusBarMenuBuilder.h"
#include "App/VoiceMode/VoiceAudioEngine.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Simulation/SimulatedClient.h"
#include "Simulation/Simulation.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

namespace {

namespace fs = std::filesystem;

// The engine of the meeting recording under way, if any: the meeting recorder runs its own
// microphone engine beside the capture services' one recording at a time.
std::shared_ptr<platform::audio::AudioEngine> recordingMeetingEngine(SimulatedClient& client)
{
    const auto& statusBar = client.delegate->statusBarManager;
    const auto& coordinator = statusBar ? statusBar->windowCoordinator.meetingSessionCoordinatorStorage() : nullptr;
    const auto& recorder = coordinator ? coordinator->viewModel() : nullptr;
    return recorder && recorder->isRecording.get() ? recorder->audioEngine() : nullptr;
}

// One capture-service recording, voice mode or a start-up holds the microphone at a time; a
// meeting recording may run beside a capture service's, while a voice conversation gives the
// microphone up for it (an enrollment under way is never suspended).
std::optional<std::string> oneMicrophoneHolder(SimulatedClient& client)
{
    const auto meeting = recordingMeetingEngine(client);
    bool meetingHolds = false;
    std::size_t holders = 0;
    for (const auto& engine : client.platform->audioEngines->engines()) {
        if (!engine->isRunning() || !engine->hasTap())
            continue;
        if (engine == meeting)
            meetingHolds = true;
        else
            ++holders;
    }
    if (holders > 1)
        return fmt::format("{} sessions hold the microphone at once", holders + (meetingHolds ? 1 : 0));
    const auto& voiceMode = VoiceModeCoordinator::sharedSlot();
    if (meetingHolds && voiceMode && voiceMode->engine() && voiceMode->engine()->isRunning()
        && !voiceMode->phase.get().is(VoiceModePhase::Kind::enrolling))
        return "voice mode holds the microphone while a meeting records";
    return std::nullopt;
}

std::size_t openSocketsTo(SimulatedClient& client, std::string_view path)
{
    std::size_t open = 0;
    for (const auto& socket : client.backend->sockets())
        open += socket.open && socket.upgrade.path == path ? 1 : 0;
    return open;
}

std::optional<std::string> voiceModeShowsWhatRuns(SimulatedClient& client)
{
    const auto& slot = VoiceModeCoordinator::sharedSlot();
    if (!slot)
        return std::nullopt;
    const auto phase = slot->phase.get();
    const auto sockets = openSocketsTo(client, "/voice-mode/ws");
    if (sockets > 1)
        return fmt::format("{} voice sessions are open at the backend", sockets);
    if (phase.isOffOrFailed() && sockets > 0)
        return fmt::format("voice mode shows \"{}\" while its session is open at the backend", phase.name());
    return std::nullopt;
}

std::optional<std::string> voiceModeFollowsThePerson(SimulatedClient& client)
{
    const auto& wish = client.changes.voiceWish;
    const auto& slot = VoiceModeCoordinator::sharedSlot();
    if (!slot || !wish || wish->step != client.changes.step)
        return std::nullopt;
    const auto phase = slot->phase.get();
    const auto sockets = openSocketsTo(client, "/voice-mode/ws");
    if (!wish->start && (!phase.isOffOrFailed() || sockets > 0))
        return fmt::format("voice mode shows \"{}\" with {} session(s) open after the person's stop", phase.name(), sockets);
    // A start that fails says so; off is the earlier stop acting on the new session.
    if (wish->start && phase.is(VoiceModePhase::Kind::off))
        return fmt::format("the person's start was undone: voice mode is off with {} session(s) open", sockets);
    return std::nullopt;
}

std::string statusTitle(SimulatedClient& client)
{
    const auto& items = client.platform->statusBar->items();
    auto* item = items.empty() ? nullptr : dynamic_cast<platform::headless::HeadlessStatusItem*>(items.front().get());
    auto* button = item ? item->headlessButton() : nullptr;
    return button ? button->title() : std::string();
}

std::optional<std::string> statusItemShowsWhatRecords(SimulatedClient& client)
{
    std::size_t running = 0;
    for (const auto& engine : client.platform->audioEngines->engines())
        running += engine->isRunning() ? 1 : 0;
    const auto title = statusTitle(client);
    if (title == "🔴" && running == 0)
        return "the status item shows a recording while no microphone runs";
    return std::nullopt;
}

std::optional<std::string> dictationWidgetShowsWhatRuns(SimulatedClient& client)
{
    const auto& statusBar = client.delegate->statusBarManager;
    const auto controller = statusBar ? statusBar->transcriptionController : nullptr;
    const auto model = controller ? controller->viewModel() : nullptr;
    if (!model || model->recordingLifecycle.get() != TranscriptionRecordingLifecycle::recording)
        return std::nullopt;
    if (!controller->isWidgetOpen() || controller->panel()->isClosed())
        return "a dictation records with its widget closed";
    if (model->transcriptionText.get() == TranscriptionWidgetViewModel::readyText)
        return fmt::format("the dictation widget shows \"{}\" while it records", TranscriptionWidgetViewModel::readyText);
    return std::nullopt;
}

std::optional<std::string> hotKeysInForceAreTheBindings(SimulatedClient& client)
{
    const auto& service = *client.hotkeys;
    const auto inForce = client.platform->hotKeys->registered().size();
    const auto held = service.hotkeys.size() + (service.escapeHotKey ? 1 : 0);
    // A registration removed while the person holds its key waits with its key-up alone for that
    // key; one whose key-up a lock or sleep hid is the rule on holds' to judge.
    const auto waiting = client.heldKeys.size() + client.lostKeyUps.size();
    if (inForce != held && !(inForce > held && inForce - held <= waiting))
        return fmt::format("{} hot keys are in force but the service holds {}", inForce, held);
    if (service.isSuspended && !service.hotkeys.empty())
        return fmt::format("hot keys are suspended yet {} are in force", service.hotkeys.size());
    return std::nullopt;
}

// A hold ends at its key-up or at what hides it (a lock, a sleep): once the person holds no hot
// key, the service holds no press.
std::optional<std::string> holdsEndWithThePersons(SimulatedClient& client)
{
    const auto& service = *client.hotkeys;
    const auto inForce = client.platform->hotKeys->registered().size();
    const auto table = service.hotkeys.size() + (service.escapeHotKey ? 1 : 0);
    if (inForce > table + client.heldKeys.size())
        return fmt::format("{} registration(s) whose key-up a lock or a sleep hid stay in force", inForce - table - client.heldKeys.size());
    if (!client.heldKeys.empty())
        return std::nullopt;
    // A double press of a lone modifier has no key-up for the service: its stamp stays by design
    // until the action's next press.
    for (const auto& [actionKey, since] : service.hotkeyPressTimestamps) {
        const auto binding = service.hotkeyBindings.find(actionKey);
        if (binding == service.hotkeyBindings.end() || !binding->second.isDoublePress)
            return fmt::format("the person holds no hot key, but the service still holds \"{}\" down", actionKey);
    }
    return std::nullopt;
}

// A switch shown on is in force, and one shown off is not: the status menu's hot-key switch and
// the hot keys registered (but for those whose key the person still holds, which wait for it).
std::optional<std::string> hotKeySwitchShowsWhatIsInForce(SimulatedClient& client)
{
    const auto& manager = client.delegate->statusBarManager;
    const auto& menu = manager ? manager->statusBarItem.statusMenu : nullptr;
    const auto* item = menu ? menu->itemWithTag(StatusBarMenuBuilder::hotkeysTag) : nullptr;
    if (!item)
        return std::nullopt;
    const auto inForce = client.platform->hotKeys->registered().size();
    const auto waiting = client.heldKeys.size() + client.lostKeyUps.size();
    if (!item->isOn && inForce > waiting + (client.hotkeys->escapeHotKey ? 1 : 0))
        return fmt::format("the status menu shows the hot keys off, yet {} are in force", inForce);
    if (item->isOn && !client.hotkeys->isEnabled.get())
        return std::string("the status menu shows the hot keys on, but the service has them off");
    return std::nullopt;
}

// A listed, open window showing a page of the settings or the setup assistant: the only places
// a shortcut is captured.
bool captureWindowOpen(SimulatedClient& client)
{
    for (const auto& window : client.platform->windows->windows()) {
        if (window->isClosed())
            continue;
        for (const auto& view : window->webViews()) {
            const auto url = view->url().value_or("");
            if (url.find("etting") != std::string::npos || url.find("etup") != std::string::npos)
                return true;
        }
    }
    return false;
}

std::optional<std::string> noSuspensionWithoutItsCapture(SimulatedClient& client)
{
    const bool suspended = client.hotkeys->isSuspended;
    const bool capturing = HotkeyRecordingCapture::shared().isCapturing();
    if (suspended && !capturing)
        return "hot keys are suspended while no shortcut is being captured";
    if (capturing && !captureWindowOpen(client))
        return "a shortcut capture runs (every hot key dead) with no settings or setup window open";
    return std::nullopt;
}

std::optional<std::string> listedWindowsAreOpen(SimulatedClient& client)
{
    for (const auto& window : client.platform->windows->windows()) {
        if (window->isClosed())
            return fmt::format("closed window {} \"{}\" is still listed", window->windowNumber(), window->title());
        // Held by the server's list and this copy only: nothing of the client can show or close it.
        if (window.use_count() <= 2 && !window->isVisible())
            return fmt::format("hidden window {} \"{}\" is listed but nothing of the client holds it",
                               window->windowNumber(), window->title());
    }
    return std::nullopt;
}

std::optional<std::string> noPageOutlivesItsWindow(SimulatedClient& client)
{
    std::vector<const platform::WebView*> housed;
    for (const auto& window : client.platform->windows->windows())
        if (!window->isClosed())
            for (const auto& view : window->webViews())
                housed.push_back(view.get());
    // A collapsed setup window takes its task pane out and keeps the pane's page to show again.
    const auto& pane = client.delegate->setupTaskPaneController;
    const auto& setupWindow = client.delegate->setupAssistantWindow;
    if (pane && pane->isWindowCollapsed() && pane->host() && setupWindow && !setupWindow->isClosed())
        housed.push_back(pane->host()->webView()->webView().get());
    for (const auto& page : client.platform->webViews->webViews()) {
        // A page that never loaded has not been shown yet (made ahead of its window).
        if (!page->url() || std::ranges::find(housed, page.get()) != housed.end())
            continue;
        return fmt::format("page {} lives on without an open window", SimulatedClient::pageName(*page));
    }
    return std::nullopt;
}

std::optional<std::string> noPlantedSecretWritten(SimulatedClient& client)
{
    for (const auto& text : client.writtenTexts())
        for (const auto& secret : SimulatedClient::plantedSecrets())
            if (const auto at = text.find(secret); at != std::string::npos) {
                const auto lineStart = text.rfind('\n', at);
                const auto from = lineStart == std::string::npos ? 0 : lineStart + 1;
                return fmt::format("a planted secret ({}…) was written: {}", secret.substr(0, 6),
                                   text.substr(from, std::min<std::size_t>(text.find('\n', at), at + 200) - from));
            }
    return std::nullopt;
}

std::uint32_t littleEndian32(const char* bytes)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

struct Backup {
    std::string bytes;
    // Where its data chunk starts and how long it is.
    std::size_t data = 0;
    std::size_t dataSize = 0;
};

// What is wrong with the WAV file's header, or nothing: the RIFF size and the data chunk's must
// end at the file's end (an RF64 file keeps its sizes in its ds64 chunk, checked elsewhere).
std::optional<std::string> wavFault(Backup& backup)
{
    const auto& bytes = backup.bytes;
    if (bytes.size() < 12 || bytes.compare(8, 4, "WAVE") != 0)
        return "no WAVE header";
    if (bytes.compare(0, 4, "RF64") == 0)
        return std::nullopt;
    if (bytes.compare(0, 4, "RIFF") != 0)
        return "no RIFF header";
    if (littleEndian32(bytes.data() + 4) + 8ull != bytes.size())
        return fmt::format("the RIFF size counts {} bytes of {}", littleEndian32(bytes.data() + 4) + 8ull, bytes.size());
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const auto size = littleEndian32(bytes.data() + at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            if (at + 8 + size != bytes.size())
                return fmt::format("the data chunk ends at {} of {}", at + 8 + size, bytes.size());
            backup.data = at + 8;
            backup.dataSize = size;
            return std::nullopt;
        }
        at += 8 + size + size % 2;
    }
    return "no data chunk";
}

// Whether the backup's samples from `at` are the whole of `delivery`.
bool holdsWhole(const std::vector<std::int16_t>& samples, std::size_t at, const SimulatedClient::Delivery& delivery)
{
    if (samples.size() - at < delivery.frames)
        return false;
    for (std::uint32_t frame = 0; frame < delivery.frames; ++frame)
        if (samples[at + frame] != SimulatedClient::rampSample(delivery.firstSample + frame))
            return false;
    return true;
}

// What is wrong with the backup's samples, or nothing: they are whole deliveries of the ramp, in
// the order the engines took them, and every delivery to an engine they came from is among them
// but for those the disk refused.
std::optional<std::string> sampleFault(SimulatedClient& client, const Backup& backup)
{
    std::vector<std::int16_t> samples(backup.dataSize / 2);
    std::memcpy(samples.data(), backup.bytes.data() + backup.data, samples.size() * 2);
    const auto& deliveries = client.deliveries;
    std::vector<bool> held(deliveries.size(), false);
    std::size_t next = 0;
    for (std::size_t at = 0; at < samples.size();) {
        auto found = next;
        while (found < deliveries.size() && !holdsWhole(samples, at, deliveries[found]))
            ++found;
        if (found == deliveries.size())
            return fmt::format("sample {} ({}) starts no whole delivery that follows the one before it", at, samples[at]);
        held[found] = true;
        at += deliveries[found].frames;
        next = found + 1;
    }
    std::vector<const platform::audio::AudioEngine*> engines;
    for (std::size_t index = 0; index < deliveries.size(); ++index)
        if (held[index])
            engines.push_back(deliveries[index].engine);
    for (std::size_t index = 0; index < deliveries.size(); ++index) {
        const auto& delivery = deliveries[index];
        if (!held[index] && !delivery.diskRefusing && std::ranges::find(engines, delivery.engine) != engines.end())
            return fmt::format("the {} samples from sample {} the engine accepted are missing", delivery.frames,
                               delivery.firstSample);
    }
    return std::nullopt;
}

std::optional<std::string> backupsHoldEverySampleInOrder(SimulatedClient& client)
{
    const auto recordings = client.home.path() / "Documents/Nuvlo/Recordings";
    std::error_code error;
    if (!fs::exists(recordings, error))
        return std::nullopt;
    for (const auto& entry : fs::recursive_directory_iterator(recordings, error)) {
        // Only the microphone's backups hold its ramp; a system-audio one holds what a tap heard.
        if (entry.path().extension() != ".wav" || !entry.path().filename().string().starts_with("Microphone"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Backup backup{std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
        auto fault = wavFault(backup);
        // Only the microphone's backups hold the ramp the microphone was given.
        if (!fault && backup.dataSize > 0 && entry.path().filename().string().starts_with("Microphone-"))
            fault = sampleFault(client, backup);
        if (fault)
            return fmt::format("backup {} is not whole: {}", entry.path().filename().string(), *fault);
    }
    return std::nullopt;
}

// Resident pages of the whole process, the stand-in's thread included.
std::uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

std::optional<std::string> memoryWithinBudget(SimulatedClient&)
{
    // The budget leaves room for the sanitizers' shadow memory.
    constexpr std::uint64_t budget = 3ull << 30;
    const auto bytes = residentBytes();
    if (bytes <= budget)
        return std::nullopt;
    return fmt::format("the process holds {} MiB, over its budget of {} MiB", bytes >> 20, budget >> 20);
}

// Work sized by what comes from outside (a page's body, a frame, a file) is bounded before it
// starts: no one step grows the process by more than its budget, however far below the total.
std::optional<std::string> stepGrowthWithinBudget(SimulatedClient& client)
{
    constexpr std::uint64_t budget = 512ull << 20;
    const auto bytes = residentBytes();
    const auto before = std::exchange(client.residentAfterLastStep, bytes);
    if (before == 0 || bytes <= before + budget)
        return std::nullopt;
    return fmt::format("step {} grew the process by {} MiB, over a step's budget of {} MiB", client.changes.step,
                       (bytes - before) >> 20, budget >> 20);
}


std::optional<boost::json::object> jsonObjectIn(const std::string& text)
{
    boost::system::error_code error;
    auto parsed = boost::json::parse(text, error);
    if (error || !parsed.is_object())
        return std::nullopt;
    return std::move(parsed.as_object());
}

// Read as the store reads it: with the client's own strict parser.
std::optional<boost::json::object> standardDefaults(SimulatedClient& client)
{
    const auto domain = client.platform->mainBundle->bundleIdentifier().value_or("com.nuvlo.client");
    std::ifstream in(client.platform->userDefaults->fileFor(domain));
    if (!in)
        return boost::json::object();
    auto parsed = json::tryParse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return std::move(parsed->as_object());
}

// The status of the answer the page was sent for `requestId`, or empty while none came.
std::string intentAnswer(const platform::WebView& page, const std::string& requestId)
{
    const auto* headless = dynamic_cast<const platform::headless::HeadlessWebView*>(&page);
    if (!headless)
        return {};
    for (const auto& evaluation : headless->pendingEvaluations()) {
        const auto* event = evaluation.arguments.if_contains("event");
        const auto* fields = event ? event->if_object() : nullptr;
        if (!fields || !fields->contains("type") || fields->at("type") != "intentResult" || !fields->contains("requestId")
            || fields->at("requestId") != requestId.c_str())
            continue;
        const auto* status = fields->if_contains("status");
        return status && status->is_string() ? std::string(status->get_string()) : std::string("?");
    }
    return {};
}

bool sameSetting(const boost::json::value& held, const boost::json::value& set)
{
    if (held.is_number() && set.is_number())
        return held.to_number<double>() == set.to_number<double>();
    return held == set;
}

// Whether the page was told the change was saved, by the backend rather than a scripted answer.
bool answeredSaved(PersonsChanges::Setting& setting)
{
    if (setting.answer.empty())
        if (const auto page = setting.page.lock())
            setting.answer = intentAnswer(*page, setting.requestId);
    return setting.answer == "success" && !setting.scripted;
}

std::optional<std::string> changedSettingsLanded(SimulatedClient& client)
{
    auto& changes = client.changes;
    for (auto& [where, setting] : changes.settings) {
        const auto& [resource, key] = where;
        std::optional<boost::json::object> holder;
        if (resource.empty()) {
            if (setting.onFaultyDisk || setting.diskFaults != changes.diskFaults)
                continue;
            holder = standardDefaults(client);
        } else {
            // Refused (the page says so), still on its way, or taken by a scripted answer.
            if (!answeredSaved(setting))
                continue;
            if (const auto record = client.backend->settings(resource))
                holder = jsonObjectIn(*record);
        }
        const auto* held = holder ? holder->if_contains(key) : nullptr;
        if (!held || !sameSetting(*held, setting.value))
            return fmt::format("the person set {} to {} and was told it was saved, but {} holds {}", key,
                               boost::json::serialize(setting.value), resource.empty() ? "the preferences file" : resource,
                               held ? boost::json::serialize(*held) : std::string("nothing"));
    }
    return std::nullopt;
}

// The value the page's last init or snapshot carrying `field` gave it (at its top or among its
// settings), or nothing while none did.
std::optional<boost::json::value> shownOnPage(const platform::WebView& page, const std::string& field,
                                              const std::string& pageObject)
{
    const auto* headless = dynamic_cast<const platform::headless::HeadlessWebView*>(&page);
    std::optional<boost::json::value> shown;
    const auto script = "window." + pageObject + " ";
    for (const auto& evaluation : headless ? headless->pendingEvaluations() : std::vector<platform::headless::Evaluation>()) {
        if (!pageObject.empty() && !evaluation.script.starts_with(script))
            continue;
        const auto* event = evaluation.arguments.if_contains("event");
        const auto* fields = event ? event->if_object() : nullptr;
        const auto* type = fields ? fields->if_contains("type") : nullptr;
        if (!type || (*type != "init" && *type != "snapshot"))
            continue;
        const auto* settings = fields->if_contains("settings");
        const auto* nested = settings ? settings->if_object() : nullptr;
        if (const auto* value = nested && nested->contains(field) ? nested->if_contains(field) : fields->if_contains(field))
            shown = *value;
    }
    return shown;
}

std::optional<std::string> settingsPageShowsTheRecord(SimulatedClient& client)
{
    for (auto& [where, setting] : client.changes.settings) {
        const auto& [resource, key] = where;
        const auto page = setting.page.lock();
        if (!page || setting.shownAs.empty() || setting.staleReadPossible || !answeredSaved(setting))
            continue;
        const auto record = client.backend->settings(resource);
        const auto holder = record ? jsonObjectIn(*record) : std::nullopt;
        const auto* held = holder ? holder->if_contains(key) : nullptr;
        const auto shown = shownOnPage(*page, setting.shownAs, setting.pageObject);
        if (held && shown && !sameSetting(*held, *shown))
            return fmt::format("the settings page shows {} = {} but {} holds {}", setting.shownAs, boost::json::serialize(*shown),
                               resource, boost::json::serialize(*held));
    }
    return std::nullopt;
}

std::optional<std::string> firstClientsKeysSurvive(SimulatedClient& client)
{
    const auto& changes = client.changes;
    if (changes.secondClientKeys.empty() || changes.diskFaults > 0)
        return std::nullopt;
    const auto file = standardDefaults(client);
    if (!file)
        return "the preferences file is no JSON object after a second client wrote it";
    const auto store = client.platform->userDefaults->standard();
    for (const auto& key : changes.firstClientKeys) {
        const auto* held = file->if_contains(key);
        const auto mine = store->value(key);
        if (mine && (!held || *held != *mine))
            return fmt::format("the client's key {} is {} in the file after a second client wrote, not {}", key,
                               held ? boost::json::serialize(*held) : std::string("gone"), boost::json::serialize(*mine));
    }
    for (const auto& [key, value] : changes.secondClientKeys)
        if (const auto* held = file->if_contains(key); !held || *held != value)
            return fmt::format("the second client's key {} is {} in the file, not {}", key,
                               held ? boost::json::serialize(*held) : std::string("gone"), boost::json::serialize(value));
    return std::nullopt;
}

// The past meeting a record's path or a socket's query names ("meeting-1"), or empty.
std::string pastMeetingAfter(std::string_view text, std::string_view prefix)
{
    const auto at = text.find(prefix);
    if (at == std::string_view::npos)
        return {};
    const auto id = text.substr(at + prefix.size());
    return id.starts_with("meeting-") ? std::string(id.substr(0, id.find_first_of("/&"))) : std::string();
}

// Nothing of one meeting reaches another's record: a past meeting is discarded only when the
// person deleted it, takes the name the person typed only when it showed then, and a recording's
// audio joins it only when the person resumed it.
std::optional<std::string> meetingsKeepTheirOwn(SimulatedClient& client)
{
    const auto& changes = client.changes;
    for (const auto& request : client.backend->requests()) {
        const auto meeting = pastMeetingAfter(request.path, "/meetings/");
        if (meeting.empty() || request.path != "/meetings/" + meeting)
            continue;
        if (request.method == "DELETE" && !changes.meetingsDeleted.contains(meeting) && !changes.meetingsResumed.contains(meeting))
            return fmt::format("{} was discarded, but the person deleted or resumed no such meeting", meeting);
        if (request.method == "PUT" && request.body.find("Renamed") != std::string::npos && !changes.meetingsRenamed.contains(meeting))
            return fmt::format("{} took the name typed for another meeting", meeting);
    }
    for (const auto& connection : client.livePeer().connections()) {
        const auto meeting = pastMeetingAfter(connection.upgrade.target, "meeting_id=");
        if (meeting.empty())
            continue;
        if (!changes.meetingsResumed.contains(meeting))
            return fmt::format("a recording's audio went to {}, which the person did not resume", meeting);
    }
    return std::nullopt;
}

// What a step did that cannot end a meeting recording: time passing, a second client's write, or
// the meeting page reading or renaming its history.
bool leavesRecordingsAlone(std::string_view did)
{
    static constexpr std::array<std::string_view, 6> quiet{" ms pass",           "a second client",   "asks selectMeeting",
                                                           "asks updateMetadata", "asks viewAnalysis", "asks startAnalysis"};
    return std::ranges::any_of(quiet, [&](std::string_view text) { return did.find(text) != std::string_view::npos; });
}

// A recording the person started ends by the person, by its own failure (the page is told), or
// by its own automatic end: not in a run of steps none of which could have asked it.
std::optional<std::string> recordingsEndAsAsked(SimulatedClient& client)
{
    auto& changes = client.changes;
    const auto& statusBar = client.delegate->statusBarManager;
    const auto& coordinator = statusBar ? statusBar->windowCoordinator.meetingSessionCoordinatorStorage() : nullptr;
    const auto& model = coordinator ? coordinator->viewModel() : nullptr;
    const bool recording = model && model->isRecording.get();
    const bool was = std::exchange(changes.meetingRecording, recording);
    if (recording && !was)
        changes.meetingRecordingMayEnd = false;
    else if (!leavesRecordingsAlone(changes.did))
        changes.meetingRecordingMayEnd = true;
    if (!was || recording || changes.meetingRecordingMayEnd || (model && model->connectionState.get() == meeting::ConnectionState::error))
        return std::nullopt;
    return fmt::format("the meeting recording ended at \"{}\" with nothing told (\"{}\")", changes.did,
                       model ? model->statusMessage.get() : std::string("its recorder is gone"));
}

// No step of a closed window's session acts: once the person closed the writing assistant, its
// session asks the backend nothing more but its end and pastes nothing, until a new one starts.
std::optional<std::string> closedSessionsActNoMore(SimulatedClient& client)
{
    auto& closed = client.changes.closedAssistant;
    if (!closed)
        return std::nullopt;
    const auto requests = client.backend->requests();
    for (auto at = closed->requests; at < requests.size(); ++at) {
        const auto& path = requests[at].path;
        // A resume from the output history starts a session of its own.
        if (path.starts_with("/assistant-sessions/start") || path.starts_with("/assistant-sessions/rehydrate-from-history/")) {
            closed.reset();
            return std::nullopt;
        }
        if (path.starts_with("/assistant-sessions/") && requests[at].method != "DELETE")
            return fmt::format("the closed writing assistant's session still asked {} {}", requests[at].method, path);
    }
    // V's key code, which a paste posts with Command held.
    constexpr std::uint16_t keyV = 9;
    const auto& posted = client.platform->keyEvents->postedEvents();
    for (auto at = closed->keyEvents; at < posted.size(); ++at)
        if (posted[at].event.keyCode == keyV && contains(posted[at].event.modifiers, platform::KeyModifiers::command))
            return "the closed writing assistant pasted its answer";
    return std::nullopt;
}

// A screen capture is taken only while the gate allows it then: an automatic capture asked while
// the screen was locked is answered with the gate's refusal, never a captured window.
std::optional<std::string> capturesOnlyThroughTheGate(SimulatedClient& client)
{
    const auto& locked = client.changes.capturesWhileLocked;
    if (locked.empty())
        return std::nullopt;
    const auto requests = client.backend->requests();
    for (std::size_t at = 0; at < requests.size(); ++at) {
        if (requests[at].path != "/capture/capture-response")
            continue;
        const auto body = jsonObjectIn(requests[at].body);
        const auto* id = body ? body->if_contains("request_id") : nullptr;
        const auto asked = id && id->is_string() ? locked.find(std::string(id->get_string())) : locked.end();
        if (asked == locked.end() || at < asked->second)
            continue;
        const auto* method = body->if_contains("capture_method");
        if (!method || *method != "native_window_eligibility_gate")
            return fmt::format("automatic capture {} asked while the screen was locked was answered by {}", id->get_string(),
                               method ? boost::json::serialize(*method) : std::string("no method"));
    }
    return std::nullopt;
}

} // namespace

const std::vector<Invariant>& invariants()
{
    using std::chrono::seconds;
    static const std::vector<Invariant> rules{
        {"one microphone holder", false, seconds(0), oneMicrophoneHolder},
        {"voice mode shows what runs", false, seconds(5), voiceModeShowsWhatRuns},
        {"the status item shows what records", false, seconds(5), statusItemShowsWhatRecords},
        {"hot keys in force are the bindings", false, seconds(1), hotKeysInForceAreTheBindings},
        {"no suspension without its capture", false, seconds(0), noSuspensionWithoutItsCapture},
        {"listed windows are open and held", false, seconds(1), listedWindowsAreOpen},
        {"no page outlives its window", false, seconds(1), noPageOutlivesItsWindow},
        {"no planted secret written", false, seconds(0), noPlantedSecretWritten},
        {"backups hold every sample in order", false, seconds(0), backupsHoldEverySampleInOrder},
        {"the dictation widget shows what runs", false, seconds(1), dictationWidgetShowsWhatRuns},
        {"memory within budget", false, seconds(0), memoryWithinBudget},
        {"a step's growth within its budget", false, seconds(0), stepGrowthWithinBudget},
        {"settings the person changed are held", false, seconds(5), changedSettingsLanded},
        {"a second client's writes keep the first's keys", false, seconds(0), firstClientsKeysSurvive},
        {"a settings page shows what the backend holds", false, seconds(5), settingsPageShowsTheRecord},
        {"voice mode follows the person's last start or stop", false, seconds(0), voiceModeFollowsThePerson},
        {"a hold ends with the person's", false, seconds(1), holdsEndWithThePersons},
        {"the hot-key switch shows what is in force", false, seconds(1), hotKeySwitchShowsWhatIsInForce},
        {"nothing of one meeting reaches another's", false, seconds(0), meetingsKeepTheirOwn},
        {"a recording ends as the person, its failure or its end asked", false, seconds(0), recordingsEndAsAsked},
        {"a closed window's session acts no more", false, seconds(0), closedSessionsActNoMore},
        {"a capture only while the gate allows it", false, seconds(0), capturesOnlyThroughTheGate},
    };
    static const std::vector<Invariant> all = [] {
        auto all = rules;
        for (const auto& area : areas())
            all.insert(all.end(), area.rules.begin(), area.rules.end());
        return all;
    }();
    return all;
}

} // namespace nuvlo::simulation
