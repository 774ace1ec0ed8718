#include "Simulation/SimulatedClient.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "App/Conversation/ConversationPresentationCoordinator.h"
#include "App/Conversation/ConversationWindowController.h"
#include "Platform/Window.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Simulation/SimulationArea.h"
#include "Support/Logging/DevLogger.h"
#include "Support/StandInBackend/DefaultBehaviorSettings.h"

namespace nuvlo::simulation {

using testing::ScriptedAnswer;

namespace {

std::mutex devLogMutex;

// Every page of the bundle, so each window's page loads as in the built application.
void writeBundledPages(const testing::TemporaryDirectory& home)
{
    static const std::vector<std::string> folders{
        "AgentTaskCaptureInputWebAssets", "AgentTaskWebAssets", "AmbientSuggestionsPanelAssets", "AssistantSessionWebAssets",
        "MeetingAssistantWebAssets", "MeetingDetectedMiniPanelAssets", "ModelDownloadMiniPanelAssets", "NuvloBoardWebAssets",
        "PowerUserGuidePanelAssets", "ProfileMemorySkillsEditorWebAssets", "ScheduledRunMiniPanelAssets", "SettingsWebAssets",
        "SetupAssistantResumeToastAssets", "SetupAssistantWebAssets", "SkillReconciliationWorkspaceWebAssets",
        "StartupLoadingWindowAssets", "TranscriptionWidgetWebAssets", "VoiceModePanelAssets"};
    static const std::vector<std::string> pages{
        "agent-task-capture-input", "agent-task-result", "ambient-suggestions-panel", "appearance-settings",
        "assistant-output-history", "assistant-session", "audio-file-upload", "conversation", "file-preview",
        "local-web-preview", "meeting-analysis", "meeting-assistant", "meeting-companion", "meeting-detected-mini-panel",
        "model-download-mini-panel", "nuvlo-board", "power-user-guide-panel", "profile-editor", "scheduled-run-mini-panel",
        "setup-assistant-resume-toast", "setup-assistant", "setup-permissions", "skill-reconciliation-workspace",
        "startup-loading", "transcription-widget", "voice-mode-panel"};
    for (const auto& folder : folders)
        for (const auto& page : pages)
            home.write("Applications/Nuvlo.app/Contents/Resources/" + folder + "/src/entries/" + page + ".html", "<html></html>");
}

} // namespace

const std::vector<std::string>& SimulatedClient::plantedSecrets()
{
    static const std::vector<std::string> secrets{
        BackendClientTest::hostToken,
        std::string(64, 'b'),
        "simRefresh7f3a9c2e41b8d06f",
        "simAccess5e2b8f1c9a7d4036",
        "simClientSecret0c4f7e9a2b",
        "sk-simProviderKey8d2e6b1f4a9c7",
        "simDeviceCode3b7f1e9c5a",
        // What the person types into the settings: a provider's key, a connection's token, a custom model's key.
        "sk-simReasoningKey4c9e1a7b2d",
        "simConnectionToken9b3f6d1e8a",
        "sk-simCustomModelKey2e7a5c",
        // The host and web-view tokens of a backend that rotated its credentials.
        std::string(64, 'c'),
        std::string(64, 'e'),
    };
    return secrets;
}

std::string SimulatedClient::secretEchoingError()
{
    const auto& s = plantedSecrets();
    return R"({"detail":"upstream refused: refresh_token=)" + s[2] + R"( access_token=)" + s[3] +
           R"( client_secret=)" + s[4] + R"( Authorization: Bearer )" + s[3] + R"( api_key=)" + s[5] +
           R"( device_code=)" + s[6] + R"("})";
}

const std::vector<std::string>& SimulatedClient::droppableFiles()
{
    static const std::vector<std::string> files{"Desktop/note.txt", "Desktop/clip.wav", "Desktop/photo.png",
                                                "Desktop/a folder", "Desktop/gone.m4a", "Desktop/odd #?%name.txt"};
    return files;
}

void SimulatedClient::writeDroppableFiles()
{
    for (const auto& name : droppableFiles()) {
        if (name == "Desktop/a folder")
            std::filesystem::create_directories(home.path() / name);
        else if (name != "Desktop/gone.m4a")
            home.write(name, name.ends_with(".txt") ? std::string("a dropped note") : std::string(64, 'x'));
    }
}

SimulatedClient::SimulatedClient()
{
    devLogTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        std::lock_guard lock(devLogMutex);
        devLog_.push_back(entry.text);
    });
    backend->keepRecentRecords(200);
    writeBundledPages(home);
    writeDroppableFiles();
    // A person who keeps monitoring on at start-up: the hot keys are configured by the launch.
    auto behavior = testing::defaultBehaviorSettings();
    behavior.replace(behavior.find(R"("enable_monitoring_at_startup":false)"), 36, R"("enable_monitoring_at_startup":true)");
    backend->seedSettings("/settings/behavior", behavior);
    home.write(".config/nuvlo/preferences.json", R"({"behavior":{"enable_monitoring_at_startup":true}})");
    platform->audioEngines->setInputFormat(platform::audio::AudioFormat::float32(16'000, 1));
    platform->processAudio->setDefaultOutputDevice("BuiltInSpeakerDevice");
    platform->processInfo->setOperatingSystemVersion({13, 0, 0});
    // A person who granted what the client asks for: the launch opens the setup assistant.
    platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::authorized);
    platform->screenCapture->setAccessGranted(true);
    scriptUsual("GET", "/voice-mode/status",
                ScriptedAnswer::json(200, R"({"pack":{"state":"installed"},"settings":{"enabled":false},"session_active":false})"));
    testing::WebSocketScript voice;
    voice.echo = false;
    voice.frames = {{false, R"({"type":"ready"})"}};
    backend->scriptWebSocket("/voice-mode/ws", voice);
    livePeer_ = std::make_unique<testing::LiveTranscriptionPeer>(*backend);
    backend->seedSettings("/settings/transcription",
                          R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                          R"("selected_model":"whisper-small","is_widget_minimized":false,"enable_push_to_talk":false,)"
                          R"("push_to_talk_threshold_ms":750,"live_transcription_by_default":true})");
    seedMeetingHistory();
    seedWritingAssistant();
    for (const auto& area : areas())
        if (area.seed)
            area.seed(*this);
    launch();
    advance(std::chrono::seconds(1));
}

void SimulatedClient::seedWritingAssistant()
{
    using namespace std::chrono_literals;
    scriptUsual("POST", "/assistant-sessions/start", ScriptedAnswer::json(200, R"({"session_id":"as-1","ocr_text":"Dear Bo"})"));
    scriptUsual("POST", "/assistant-sessions/start_from_text", ScriptedAnswer::json(200, R"({"session_id":"as-1"})"));
    const auto answer = [](const char* last) {
        return ScriptedAnswer::inPieces({R"({"stage":"transcribing","progress":{"message":"Listening","stage_progress":0.5}})" "\n",
                                         R"({"transcription":"make it short"})" "\n", R"({"assistant_output_token":"Short "})" "\n",
                                         R"({"assistant_output_token":"text."})" "\n", std::string(last) + "\n"},
                                        300ms);
    };
    scriptUsual("POST", "/assistant-sessions/{id}/process-input",
                answer(R"({"complete":true,"assistant_output":"Short text.","paste_decision":"insert"})"));
    scriptUsual("POST", "/assistant-sessions/{id}/refine",
                answer(R"({"complete":true,"assistant_output":"Short.","iteration_count":2,"paste_decision":"insert"})"));
    scriptUsual("DELETE", "/assistant-sessions/{id}", ScriptedAnswer::json(200, R"({"status":"success"})"));
}

void SimulatedClient::seedMeetingHistory()
{
    std::string list = "[";
    for (int index = 0; index < 3; ++index) {
        const auto record = fmt::format(R"({{"id":"meeting-{0}","name":"Meeting {0}","participants":["Ana","Bo"],"purpose":"Plan",)"
                                        R"("start_time":"2026-01-0{1}T10:00:00Z","end_time":"2026-01-0{1}T10:30:00Z",)"
                                        R"("duration_seconds":1800,"is_post_processed":{2}}})",
                                        index, index + 1, index == 0 ? "true" : "false");
        list += (index ? "," : "") + record;
        scriptUsual("GET", fmt::format("/meetings/meeting-{}", index),
                    ScriptedAnswer::json(200, R"({"metadata":)" + record + "}"));
    }
    scriptUsual("GET", "/meetings", ScriptedAnswer::json(200, list + "]"));
    scriptUsual("GET", "/meetings/search", ScriptedAnswer::json(200, list + "]"));
    scriptUsual("GET", "/meetings/{id}/analyses", ScriptedAnswer::json(200, "[]"));
    scriptUsual("PUT", "/meetings/{id}", ScriptedAnswer::json(200, R"({"status":"success"})"));
    scriptUsual("DELETE", "/meetings/{id}", ScriptedAnswer::json(200, R"({"status":"success"})"));
    scriptUsual("POST", "/meetings/{id}/analyze", ScriptedAnswer::json(200, R"({"status":"started"})"));
}

SimulatedClient::~SimulatedClient()
{
    devLogTap_ = {};
    // The capture is process-wide: one a run left running must not start the next run.
    HotkeyRecordingCapture::shared().cancelCapture();
    // So are the conversation's widget and thread windows (the delegate's fixture closes them), the
    // client they were made with and which surface shows conversations.
    ConversationWindowController::client() = nullptr;
    ConversationPresentationCoordinator::shared() = {};
    platform->fileSystem->removeFaults();
    fileSystem->removeFaults();
}

void SimulatedClient::advance(runtime::Duration span) { runFor(span); }

void SimulatedClient::scriptUsual(const std::string& method, const std::string& path, ScriptedAnswer answer)
{
    usual_.insert_or_assign(path, answer);
    backend->script(method, path, {std::move(answer)});
}

void SimulatedClient::misbehaveOnce(const std::string& method, const std::string& path, ScriptedAnswer answer)
{
    // A route the simulator scripted keeps its scripted answer after; any other goes back to the
    // stand-in's own.
    if (const auto found = usual_.find(path); found != usual_.end())
        backend->script(method, path, {std::move(answer), found->second});
    else
        backend->scriptOnce(method, path, {std::move(answer)});
}

ScriptedAnswer SimulatedClient::usualAnswerLate(const std::string& method, const std::string& path,
                                                runtime::Duration delay) const
{
    ScriptedAnswer answer = ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
    if (const auto found = usual_.find(path); found != usual_.end())
        answer = found->second;
    else if (path == "/health")
        answer = ScriptedAnswer::json(200, R"({"status":"ok"})");
    else if (const auto settings = backend->settings(path); settings && method == "GET")
        answer = ScriptedAnswer::json(200, R"({"status":"success","settings":)" + *settings + "}");
    else if (settings)
        answer = ScriptedAnswer::json(200, R"({"status":"success","updated_settings":)" + *settings +
                                               R"(,"message":"Settings updated successfully"})");
    answer.delay = delay;
    return answer;
}

std::vector<std::string> SimulatedClient::writtenTexts() const
{
    std::vector<std::string> texts;
    for (const auto& entry : log->entries())
        texts.push_back(entry.message);
    for (const auto& entry : platform->systemLog->entries())
        texts.push_back(entry.message);
    {
        std::lock_guard lock(devLogMutex);
        texts.insert(texts.end(), devLog_.begin(), devLog_.end());
    }
    texts.push_back(printed());
    for (const auto* factory : {platform->alerts.get(), alerts.get()})
        for (const auto& alert : factory->alerts())
            texts.push_back(alert->messageText() + "\n" + alert->informativeText());
    return texts;
}

std::vector<SimulatedClient::Route> SimulatedClient::requestedRoutes() const
{
    // In their order, not in the order they came: two requests in flight at once reach the
    // stand-in in either order.
    std::set<std::pair<std::string, std::string>> asked;
    for (const auto& request : backend->requests())
        asked.emplace(request.method, request.path);
    std::vector<Route> routes;
    for (const auto& [method, path] : asked)
        routes.push_back({method, path});
    return routes;
}

std::string SimulatedClient::pageName(const platform::WebView& page)
{
    const auto url = page.url().value_or("");
    const auto resources = url.find("/Resources/");
    return resources == std::string::npos ? url : url.substr(resources + 11);
}

} // namespace nuvlo::simulation
