// Every pane that loads and saves, with a second page load whose read answers late while a change
// lands: whichever comes first, the page, the pane and the backend agree afterwards, and the next
// change keeps the earlier one.
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "ActivityCapture/ActivityCaptureTest.h"
#include "App/Wiring/ServiceWiring.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Settings/HotkeyManagement/HotkeySettingsPane.h"
#include "Settings/ReasoningMemoryBackend.h"
#include "Settings/RacedPaneResources.h"
#include "Settings/RacedPaneRoutes.h"
#include "Settings/StoredPaneSettings.h"
#include "Support/StandInBackend/DefaultBehaviorSettings.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

// One value a pane loads and changes: the pane's page, the change and the next one its page
// sends, the read that answers late, where the page's last init or snapshot shows the value and
// where the backend keeps it.
struct RacedValue {
    const char* name;
    std::string_view bridge;
    std::string_view page;
    boost::json::object change;
    boost::json::object nextChange;
    std::string lateRead;
    const char* shownAt;
    std::string resource;
    const char* storedAt;
    // What the backend holds after the next change, given what it held before.
    std::function<boost::json::value(const boost::json::value& before)> afterNext;
    // The body of the late read as the backend holds it, when it is not the settings envelope.
    ResourceAnswer readAnswer = {};
    // For a pane whose backend is not a settings store: how its reads (`lateRead` among them) are
    // answered from what the backend holds.
    racedroutes::Reads reads = {};
    // Seeds and routes of a resource the fixture does not set up itself, before each case.
    std::function<void(StandInBackend&)> serve = {};
};

// The dictation record both the transcription and the meeting-automation panes load and change.
constexpr const char* listedTranscription = R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,
    "language":"en","selected_model":"m1","is_widget_minimized":false,"enable_push_to_talk":false,
    "push_to_talk_threshold_ms":750,"auto_retranscribe_on_stop":false,"auto_retranscribe_during_recording":false,
    "retranscribe_window_seconds":600,"auto_analyze_on_complete":false,"auto_analyze_modes":[],
    "auto_analyze_custom_instructions":"","auto_analyze_timing":"after","live_transcription_by_default":true,
    "text_replacements":[]})";

boost::json::value unchanged(const boost::json::value& before) { return before; }

std::function<boost::json::value(const boost::json::value&)> appending(std::string entry)
{
    return [entry](const boost::json::value& before) {
        auto list = before.as_array();
        list.emplace_back(entry);
        return boost::json::value(std::move(list));
    };
}

class SettingsLoadOrder : public ActivityCaptureTest {
protected:
    SettingsLoadOrder()
    {
        backend->seedSettings("/settings/hotkeys", defaultHotkeySettings());
        backend->seedSettings("/settings/behavior", defaultBehaviorSettings());
        backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true})")});
        hotkeys = HotkeyService::make(client(), nullptr);
        recording = std::make_unique<HotkeyRecordingCapture>([this]() -> HotkeyService& { return *hotkeys; });
        shell().pane<HotkeySettingsPane>().hotkeyServiceOverride = hotkeys;
        shell().pane<HotkeySettingsPane>().hotkeyRecordingOverride = recording.get();
        shell().show();
        drive();
    }
    ~SettingsLoadOrder() override
    {
        drive();
        shell().pane<HotkeySettingsPane>().hotkeyRecordingOverride = nullptr;
        ServiceWiring::remove();
        platform->application->setDelegate(nullptr);
    }

    // The next read of `path` is answered 1 s late with what the backend held when it arrived;
    // the reads after it at once.
    void answerNextReadLate(const RacedValue& value)
    {
        {
            std::lock_guard lock(mutex_);
            late_.insert(value.lateRead);
        }
        answerReads(value.lateRead, lateReadAnswer(value));
    }
    // The reads of `path` answered by `read` (as the settings store answers when none), the one
    // after answerNextReadLate late. Installed again each time: a row's own routes may have
    // replaced it since.
    void answerReads(const std::string& path, racedroutes::ReadAnswer read = {})
    {
        backend->handle("GET", path, [this, path, read](const RecordedRequest&) {
            auto answer = read ? read(*backend)
                               : ScriptedAnswer::json(200, json::write(boost::json::object{
                                                               {"status", "success"}, {"settings", json::parse(*backend->settings(path))}}));
            std::lock_guard lock(mutex_);
            return late_.erase(path) ? std::move(answer).after(1s) : answer;
        });
    }
    static racedroutes::ReadAnswer lateReadAnswer(const RacedValue& value)
    {
        if (value.readAnswer)
            return [path = value.lateRead, body = value.readAnswer](const StandInBackend& backend) {
                return ScriptedAnswer::json(200, body(json::parse(*backend.settings(path))));
            };
        for (const auto& [path, read] : value.reads)
            if (path == value.lateRead)
                return read;
        return {};
    }
    void send(const RacedValue& value, boost::json::object message, std::string requestId)
    {
        message["requestId"] = std::move(requestId);
        post(value.bridge, std::move(message));
    }
    // The page's last full state, read through its JSON text.
    boost::json::value lastShown(const RacedValue& value)
    {
        for (const auto& event : pageEvents(value.page)) {
            if (event.at("type") != "init" && event.at("type") != "snapshot" && event.at("type") != "state")
                continue;
            // A snapshot that says only that a load is under way shows no value.
            const auto read = json::parse(json::write(event));
            boost::system::error_code absent;
            if (const auto* shown = read.find_pointer(value.shownAt, absent))
                shown_ = *shown;
        }
        return shown_;
    }
    boost::json::value stored(const RacedValue& value) const
    {
        return json::parse(*backend->settings(value.resource)).at_pointer(value.storedAt);
    }
    // The page's events, also from a pane that calls its page without first checking it is there.
    std::vector<boost::json::object> pageEvents(std::string_view page)
    {
        auto events = takeEvents(page);
        for (auto& call : takeCalls("window." + std::string(page) + ".onEvent(event)"))
            events.push_back(std::move(call.second.at("event").as_object()));
        return events;
    }
    // The next write of `path` lands as the backend's PUT does (its members merged in) when it
    // arrives, and is answered 1 s late; the writes after it at once.
    void answerNextWriteLate(const std::string& path)
    {
        {
            std::lock_guard lock(mutex_);
            late_.insert("PUT " + path);
        }
        backend->handle("PUT", path, [this, path](const RecordedRequest& request) {
            auto held = json::parse(*backend->settings(path)).as_object();
            const auto written = json::parse(request.body);
            for (const auto& [key, value] : written.as_object())
                held[key] = value;
            backend->seedSettings(path, json::write(held));
            auto answer = ScriptedAnswer::json(200, json::write(boost::json::object{
                                                        {"status", "success"}, {"updated_settings", held}, {"message", "Settings updated successfully"}}));
            std::lock_guard lock(mutex_);
            return late_.erase("PUT " + path) ? std::move(answer).after(1s) : answer;
        });
    }
    void waitOutTheLateRead()
    {
        env.fastForwardBy(1100ms);
        drive();
        std::lock_guard lock(mutex_);
        EXPECT_TRUE(late_.empty()) << "the page's second load read late";
    }

    std::shared_ptr<HotkeyService> hotkeys;
    std::unique_ptr<HotkeyRecordingCapture> recording;

private:
    std::mutex mutex_;
    std::set<std::string> late_;
    boost::json::value shown_;
};

// The panes of the browser automation, date and time, contacts, connections, home, themes and
// command-security settings.

std::function<boost::json::value(const boost::json::value&)> becoming(boost::json::value after)
{
    return [after](const boost::json::value&) { return after; };
}

std::function<void(StandInBackend&)> seeding(std::string path, std::string json)
{
    return [path, json](StandInBackend& backend) { backend.seedSettings(path, json); };
}

constexpr const char* listedBrowserAutomation = R"({"sensitive_fill_policy":"ask_every_time",
    "foreground_control_policy":"background_only","default_session_mode":"user_browser","preferred_user_browser":"chrome",
    "approved_sensitive_fill_domains":[],"show_action_highlights":true,"record_browser_action_trace":false,
    "allow_visual_fallback":true})";

TEST_F(SettingsLoadOrder, ALateLoadNeverUndoesAChangeThatLandedWhicheverCameFirst)
{
    const auto binding = [](const char* id, const char* key) {
        return boost::json::object{{"type", "saveBinding"}, {"id", id}, {"binding", {{"key", key}, {"enabled", true}, {"modifiers", {"command"}}}}};
    };
    const std::vector<RacedValue> values{
        {"a hot-key row", "nuvloHotkeySettingsBridge", "nuvloHotkeySettings", binding("agent_task", "K"),
         binding("conversation_toggle", "F9"), "/settings/hotkeys", "/rows/3/binding/key", "/settings/hotkeys",
         "/agent_task/key", unchanged},
        {"the monitoring switch", "nuvloHotkeySettingsBridge", "nuvloHotkeySettings",
         {{"type", "toggleEnableMonitoring"}, {"enabled", true}}, binding("conversation_toggle", "F10"), "/settings/behavior",
         "/enableMonitoringAtStartup", "/settings/behavior", "/enable_monitoring_at_startup", unchanged},
        {"activity capture exclusions", "nuvloActivityCaptureSettingsBridge", "nuvloActivityCaptureSettings",
         {{"type", "requestAddExcludedBundleId"}, {"bundleId", "com.example.zoom"}},
         {{"type", "requestAddExcludedBundleId"}, {"bundleId", "com.example.slack"}}, std::string(activitySettingsPath),
         "/settings/excludedBundleIds", std::string(activitySettingsPath), "/excluded_bundle_ids", appending("com.example.slack")},
        {"meeting detection exclusions", "nuvloMeetingDetectionSettingsBridge", "nuvloMeetingDetectionSettings",
         {{"type", "requestAddExcludedBundleId"}, {"bundleId", "com.example.zoom"}},
         {{"type", "requestAddExcludedBundleId"}, {"bundleId", "com.example.slack"}}, "/settings/meeting-detection",
         "/settings/excludedBundleIds", "/settings/meeting-detection", "/excluded_bundle_ids", appending("com.example.slack")},
        {"proactive suggestion names", "nuvloProactiveSuggestionsSettingsBridge", "nuvloProactiveSuggestionsSettings",
         {{"type", "requestUpdateExcludedAppNames"}, {"excludedAppNames", {"Zoom"}}},
         {{"type", "requestUpdateCooldownMinutes"}, {"cooldownMinutes", 45}}, "/settings/ambient-suggestions",
         "/settings/excludedAppNames", "/settings/ambient-suggestions", "/excluded_app_names", unchanged},
        {"the transcription auto-paste switch", "nuvloTranscriptionSettingsBridge", "nuvloTranscriptionSettings",
         {{"type", "requestUpdateAutoPaste"}, {"enabled", true}}, {{"type", "requestUpdatePushToTalk"}, {"enabled", true}},
         "/settings/transcription", "/settings/autoPasteTranscription", "/settings/transcription", "/auto_paste", unchanged},
        {"the meeting-automation retranscribe switch", "nuvloMeetingAutomationSettingsBridge", "nuvloMeetingAutomationSettings",
         {{"type", "requestUpdateAutoRetranscribeOnStop"}, {"enabled", true}},
         {{"type", "requestUpdateLiveTranscriptionByDefault"}, {"enabled", false}}, "/settings/transcription",
         "/settings/autoRetranscribeOnStop", "/settings/transcription", "/auto_retranscribe_on_stop", unchanged},
        // Reasoning and memory.
        {"the meeting-detection start-up switch", "nuvloTranscriptionSettingsBridge", "nuvloTranscriptionSettings",
         {{"type", "requestUpdateMeetingDetectionStartup"}, {"enabled", true}}, {{"type", "requestUpdatePushToTalk"}, {"enabled", true}},
         "/settings/meeting-detection", "/settings/startMeetingDetectionAtStartup", "/settings/meeting-detection",
         "/start_at_startup", unchanged},
        {"the memories history", "nuvloMemoriesSettingsBridge", "nuvloMemoriesSettings",
         {{"type", "requestUpdateSettings"}, {"settings", pageMemoriesSettings(7)}}, {{"type", "requestSummarizeNow"}},
         "/settings/derozu", "/settings/historyDays", "/settings/derozu", "/history_days", unchanged},
        {"the daily memory switch", "nuvloMemoryIntelligenceSettingsBridge", "nuvloMemoryIntelligenceSettings",
         {{"type", "updateSetting"}, {"field", "memoryDailyEnabled"}, {"value", true}},
         {{"type", "updateSetting"}, {"field", "memoryAfterTaskEnabled"}, {"value", true}}, "/settings/memory-intelligence",
         "/settings/memoryDailyEnabled", "/settings/memory-intelligence", "/memory_daily_enabled", unchanged},
        {"the agent-task push-to-talk switch", "nuvloReasoningDefaultsSettingsBridge", "nuvloReasoningDefaultsSettings",
         {{"type", "requestUpdateAgentTaskPushToTalk"}, {"enabled", true}},
         {{"type", "requestUpdateAgentTaskPushToTalkThreshold"}, {"thresholdMs", 1000}}, "/settings/agent-task",
         "/settings/agentTaskPushToTalk", "/settings/agent-task", "/enable_push_to_talk", unchanged},
        {"the close-on-insert model setting", "nuvloReasoningDefaultsSettingsBridge", "nuvloReasoningDefaultsSettings",
         {{"type", "requestUpdateCloseAssistantSessionOnInsert"}, {"enabled", true}},
         {{"type", "requestUpdateUseRegionSelection"}, {"enabled", true}}, "/settings/models",
         "/settings/closeAssistantSessionOnInsert", "/settings/models", "/close_assistant_session_on_insert", unchanged},
        {"the daily skill switch", "nuvloSkillsSettingsBridge", "nuvloSkillsSettings",
         {{"type", "requestUpdateSkillDailyEnabled"}, {"enabled", true}},
         {{"type", "requestUpdateSkillReconciliationMinInstances"}, {"minInstances", 0}}, "/settings/memory-intelligence",
         "/skillDailyEnabled", "/settings/memory-intelligence", "/skill_daily_enabled", unchanged},
        {"the writing samples", "nuvloWritingExamplesSettingsBridge", "nuvloWritingExamplesSettings",
         {{"type", "requestAddSample"}, {"content", "Thanks"}, {"contextType", "email_reply"}},
         {{"type", "requestAddSample"}, {"content", "Regards"}, {"contextType", "email_reply"}}, writingSamplesPath,
         "/samples/0/id", writingSamplesPath, "/samples/0/id", [](const boost::json::value&) { return boost::json::value("w3"); },
         writingSamplesAnswer},
        {"the memory proposals", "nuvloMemoryIntelligenceSettingsBridge", "nuvloMemoryIntelligenceSettings",
         {{"type", "declineProposal"}, {"id", "p1"}}, {{"type", "declineProposal"}, {"id", "p2"}}, memoryProposalsPath,
         "/proposals/0/id", memoryProposalsPath, "/proposals/0/id", [](const boost::json::value&) { return boost::json::value("p3"); },
         memoryProposalsAnswer},
        // Models and transcription history.
        {"the local vision fallback switch", "nuvloModelsSettingsBridge", "nuvloModelsSettings",
         {{"type", "requestUpdateVisionFallback"}, {"enabled", true}},
         {{"type", "requestUpdateReasoningFallback"}, {"enabled", false}, {"modelId", "small"}}, "/settings/models",
         "/localVisionFallbackEnabled", "/settings/models", "/local_vision_fallback_enabled", unchanged, {}, {}, serveModelsPane},
        {"a profile field", "nuvloProfileSettingsBridge", "nuvloProfileSettings",
         {{"type", "saveProfile"}, {"profile", {{"fullName", "Ada Lovelace"}}}},
         {{"type", "saveProfile"}, {"profile", {{"jobTitle", "Engineer"}}}}, "/user/profile", "/profile/fullName",
         "/user/profile", "/full_name", unchanged, bareRead, {}, serveProfile},
        {"the cloud models master switch", "nuvloReasoningApiModelsBridge", "nuvloReasoningApiModels",
         {{"type", "requestToggleMaster"}, {"enabled", true}},
         {{"type", "requestToggleProvider"}, {"providerId", "anthropic"}, {"enabled", true}}, "/settings/api_models",
         "/useApiModels", "/settings/api_models", "/settings/use_api_models", unchanged, bareRead, {}, serveCloudModels},
        {"the cloud transcription master switch", "nuvloTranscriptionApiModelsBridge", "nuvloTranscriptionApiModels",
         {{"type", "requestToggleMaster"}, {"enabled", true}}, {{"type", "requestToggleProvider"}, {"enabled", true}},
         "/settings/api_models/transcription", "/useApiTranscriptionModels", "/settings/api_models/transcription",
         "/api_transcription_models_enabled", unchanged, bareRead, {}, serveCloudTranscription},
        {"a custom model's name", "nuvloCustomModelsBridge", "nuvloCustomModels", customModelUpdate("alpha", "Aardvark"),
         customModelUpdate("beta", "Bison"), "/models/custom", "/models/0/displayName", "/models/custom",
         "/models/alpha/display_name", unchanged, bareRead, {}, serveCustomModels},
        {"a custom model's downloaded file", "nuvloCustomModelsBridge", "nuvloCustomModels",
         {{"type", "requestDownloadModel"}, {"modelId", "gguf"}, {"filename", "gguf.gguf"}}, customModelUpdate("alpha", "Aardvark"),
         "/models/custom", "/models/2/modelPath", "/models/custom", "/models/gguf/model_path", unchanged, bareRead, {},
         serveCustomModels},
        {"a deleted dictation", "nuvloTranscriptionHistoryBridge", "nuvloTranscriptionHistory",
         {{"type", "requestDeleteTranscription"}, {"transcriptionId", "r1"}},
         {{"type", "requestDeleteTranscription"}, {"transcriptionId", "r3"}}, "/transcription/history",
         "/transcriptions/0/id", "/transcription/history", "/transcriptions/0/id", unchanged, bareRead, {}, serveDictationHistory},
        {"a re-transcribed dictation", "nuvloTranscriptionHistoryBridge", "nuvloTranscriptionHistory",
         {{"type", "requestRetranscribe"}, {"transcriptionId", "r1"}},
         {{"type", "requestDeleteTranscription"}, {"transcriptionId", "r3"}}, "/transcription/history",
         "/transcriptions/0/displayText", "/transcription/history", "/transcriptions/0/transcription_text", unchanged,
         bareRead, {}, serveDictationHistory},
        {"the meeting cloud transcription switch", "nuvloCloudTranscriptionBridge", "nuvloCloudTranscription",
         {{"type", "requestUpdateSettings"}, {"patch", {{"enabled", true}}}},
         {{"type", "requestUpdateSettings"}, {"patch", {{"provider", "assemblyai"}}}}, "/meetings/cloud-transcription",
         "/state/enabled", "/meetings/cloud-transcription", "/enabled", unchanged, bareRead, {}, serveMeetingCloudTranscription},
        // Browser automation, date and time, contacts, connections, home, themes and command security.
        {"the browser-automation trace switch", "nuvloBrowserAutomationSettingsBridge", "nuvloBrowserAutomationSettings",
         {{"type", "requestUpdateRecordBrowserActionTrace"}, {"enabled", true}},
         {{"type", "requestUpdateShowActionHighlights"}, {"enabled", false}}, "/settings/browser-automation",
         "/settings/recordBrowserActionTrace", "/settings/browser-automation", "/record_browser_action_trace", unchanged, {}, {},
         seeding("/settings/browser-automation", listedBrowserAutomation)},
        {"the date display style", "nuvloDateTimeSettingsBridge", "nuvloDateTimeSettings",
         {{"type", "updateDateDisplayStyle"}, {"dateDisplayStyle", "absolute"}},
         {{"type", "updateDateDisplayStyle"}, {"dateDisplayStyle", "relative"}}, "/settings/general", "/dateDisplayStyle",
         "/settings/general", "/date_display_style", becoming("relative"), {}, {}, racedroutes::serveGeneralSettings},
        {"the contacts switch", "nuvloMacContactsSettingsBridge", "nuvloMacContactsSettings",
         {{"type", "updateEnabled"}, {"enabled", true}}, {{"type", "updateEnabled"}, {"enabled", false}},
         racedroutes::contactsStatus, "/fields/preferenceEnabled", "/settings/behavior", "/allow_mac_contacts_for_generation",
         becoming(false), {}, racedroutes::contactsReads(), racedroutes::serveContacts},
        {"the Gmail mechanism", "nuvloConnectionsSettingsBridge", "nuvloConnectionsSettings",
         {{"type", "requestSetGmailTransport"}, {"transport", "mcp"}}, {{"type", "requestRefreshCallLog"}},
         racedroutes::gmailTransport, "/gmailTransport", racedroutes::gmailTransport, "/effective", unchanged,
         {}, racedroutes::connectionsReads(), racedroutes::serveConnections},
        {"a connection's name", "nuvloConnectionsSettingsBridge", "nuvloConnectionsSettings",
         {{"type", "requestUpdateConnectionMetadata"}, {"connectionId", "c1"}, {"friendlyName", "Documents"}},
         {{"type", "requestRefreshCallLog"}}, racedroutes::connections, "/connections/0/friendlyName", racedroutes::connections,
         "/connections/0/friendly_name", unchanged, {}, racedroutes::connectionsReads(), racedroutes::serveConnections},
        {"a provider profile's switch", "nuvloConnectionsSettingsBridge", "nuvloConnectionsSettings",
         {{"type", "requestSetProviderProfileEnabled"}, {"profileId", "p1"}, {"expectedRevision", 1}, {"enabled", true}},
         {{"type", "requestRefreshCallLog"}}, racedroutes::providerProfiles, "/providerProfiles/0/status",
         racedroutes::providerProfiles, "/profiles/0/status", unchanged, {}, racedroutes::connectionsReads(),
         racedroutes::serveConnections},
        {"the home monitoring switch", "nuvloHomeSettingsBridge", "nuvloHomeSettings",
         {{"type", "updateToggle"}, {"field", "enableMonitoringAtStartup"}, {"value", true}},
         {{"type", "updateToggle"}, {"field", "enableVoiceListenerAtStartup"}, {"value", true}}, "/settings/behavior",
         "/fields/enableMonitoringAtStartup", "/settings/behavior", "/enable_monitoring_at_startup", unchanged},
        {"the newest saved theme", "nuvloAppearanceThemesBridge", "nuvloAppearanceThemes",
         {{"type", "saveTheme"}, {"theme", pageTheme("Dawn")}}, {{"type", "saveTheme"}, {"theme", pageTheme("Noon")}},
         racedroutes::themes, "/themes/0/name", racedroutes::themes, "/themes/0/name", becoming("Noon"),
         {}, racedroutes::themesReads(), racedroutes::serveThemes},
        {"the command-approval timeout", "nuvloPermissionsCommandSecurityBridge", "nuvloPermissionsCommandSecurity",
         {{"type", "requestUpdateApprovalSetting"}, {"patch", {{"approvalTimeoutSeconds", 600}}}},
         {{"type", "requestUpdateApprovalSetting"}, {"patch", {{"approvalTimeoutSeconds", 45}}}}, racedroutes::approvalPolicy,
         "/approvalSettings/approvalTimeoutSeconds", racedroutes::approvalPolicy, "/approval_timeout_seconds", unchanged,
         {}, racedroutes::approvalPolicyReads(), racedroutes::serveApprovalPolicy}};
    for (const bool changeFirst : {false, true}) {
        for (const auto& value : values) {
            SCOPED_TRACE(std::string(value.name) + (changeFirst ? ", the change under way when the page loads again"
                                                                : ", the change landing while the page's load reads"));
            backend->seedSettings(std::string(activitySettingsPath), storedActivitySettings());
            backend->seedSettings("/settings/hotkeys", defaultHotkeySettings());
            backend->seedSettings("/settings/behavior", defaultBehaviorSettings());
            backend->seedSettings("/settings/meeting-detection", listedDetection);
            backend->seedSettings("/settings/ambient-suggestions", listedSuggestions);
            backend->seedSettings("/settings/transcription", listedTranscription);
            serveReasoningAndMemory(*backend);
            if (value.serve)
                value.serve(*backend);
            for (const auto& [path, read] : value.reads)
                answerReads(path, read);
            ready(value.bridge);
            drive();
            const auto before = lastShown(value);
            ASSERT_EQ(before, stored(value)) << "the first load shows what the backend holds";
            answerNextReadLate(value);
            if (changeFirst) {
                send(value, value.change, "c1");
                ready(value.bridge);
            } else {
                ready(value.bridge);
                drive();
                send(value, value.change, "c1");
            }
            drive();
            waitOutTheLateRead();
            const auto held = stored(value);
            EXPECT_EQ(lastShown(value), held) << "the page shows what the backend holds";
            send(value, value.nextChange, "c2");
            drive();
            EXPECT_EQ(stored(value), value.afterNext(held)) << "the next change keeps the earlier one";
            EXPECT_EQ(lastShown(value), stored(value));
        }
    }
}

// One pane's load of a resource against another pane's change to it: the page that loaded
// shows what the backend holds, whichever pane changed it.
TEST_F(SettingsLoadOrder, ALateLoadNeverUndoesAnotherPanesChangeToTheSameResource)
{
    struct Changer {
        std::string_view bridge;
        std::string_view page;
        boost::json::object change;
    };
    struct Case {
        RacedValue loader;
        Changer changer;
    };
    const auto startup = [](const char* name, std::string_view bridge, std::string_view page, const char* shownAt) {
        return RacedValue{name, bridge, page, {}, {}, "/settings/meeting-detection", shownAt, "/settings/meeting-detection",
                          "/start_at_startup", unchanged};
    };
    const std::vector<Case> cases{
        {startup("the home pane's start-up switch", "nuvloHomeSettingsBridge", "nuvloHomeSettings",
                 "/fields/startMeetingDetectionAtLaunch"),
         {"nuvloTranscriptionSettingsBridge", "nuvloTranscriptionSettings",
          {{"type", "requestUpdateMeetingDetectionStartup"}, {"enabled", true}, {"requestId", "c1"}}}},
        {startup("the transcription pane's start-up switch", "nuvloTranscriptionSettingsBridge", "nuvloTranscriptionSettings",
                 "/settings/startMeetingDetectionAtStartup"),
         {"nuvloHomeSettingsBridge", "nuvloHomeSettings",
          {{"type", "updateToggle"}, {"field", "startMeetingDetectionAtLaunch"}, {"value", true}, {"requestId", "c1"}}}}};
    for (const auto& [loader, changer] : cases) {
        SCOPED_TRACE(loader.name);
        backend->seedSettings("/settings/meeting-detection", listedDetection);
        backend->seedSettings("/settings/transcription", listedTranscription);
        serveReasoningAndMemory(*backend);
        ready(changer.bridge);
        drive();
        ready(loader.bridge);
        drive();
        pageEvents(changer.page);  // only the loading page's events count
        ASSERT_EQ(lastShown(loader), stored(loader)) << "the first load shows what the backend holds";
        answerNextReadLate(loader);
        ready(loader.bridge);
        drive();
        post(changer.bridge, changer.change);
        drive();
        waitOutTheLateRead();
        EXPECT_EQ(stored(loader), true) << "the other pane's change landed";
        EXPECT_EQ(lastShown(loader), stored(loader)) << "the page shows what the backend holds";
    }
}

// Two panes changing different fields of one backend record, the first one's request answering
// late while the second's change goes: the backend ends holding both changes, and each page
// shows what the backend holds of its field.
TEST_F(SettingsLoadOrder, TwoPanesChangingOneRecordKeepBothChanges)
{
    // One pane's change of one field. `lateMethod` is the request of the change that answers late
    // when it goes first: a read of the whole record before its write, or a one-field write.
    struct FieldWriter {
        const char* name;
        std::string_view bridge;
        std::string_view page;
        boost::json::object change;
        const char* shownAt;
        const char* storedAt;
        boost::json::value value;
        const char* lateMethod;
        // What the page sends once it is ready, before either change: a draft it starts early.
        boost::json::object begin = {};
    };
    // Every field of the record that a pane changes; each pair from two panes (or two instances) races.
    struct RecordWriters {
        std::string resource;
        std::vector<FieldWriter> writers;
        std::function<void(StandInBackend&)> serve = {};
    };
    const auto skills = [](const char* name, boost::json::object change, const char* field, const char* stored,
                           boost::json::value value) {
        change["type"] = std::string("requestUpdate") + name;
        return FieldWriter{name, "nuvloSkillsSettingsBridge", "nuvloSkillsSettings", std::move(change), field, stored,
                           std::move(value), "GET"};
    };
    const auto memory = [](const char* field, const char* stored, boost::json::value value) {
        return FieldWriter{field, "nuvloMemoryIntelligenceSettingsBridge", "nuvloMemoryIntelligenceSettings",
                           {{"type", "updateSetting"}, {"field", field}, {"value", value}},
                           nullptr, stored, value, "PUT"};
    };
    const auto memoryShown = [](FieldWriter writer) {
        static const std::map<std::string, std::string> shown{{"memoryDailyEnabled", "/settings/memoryDailyEnabled"},
                                                              {"memoryAfterTaskEnabled", "/settings/memoryAfterTaskEnabled"},
                                                              {"memoryDailyTimeLocal", "/settings/memoryDailyTimeLocal"},
                                                              {"memoryProcessingModel", "/settings/memoryProcessingModel"}};
        writer.shownAt = shown.at(writer.name).c_str();
        return writer;
    };
    AppearanceSettings largerText;
    largerText.textScale = 1.25;
    const auto largerTextDraft = ReactAppearanceSettingsDraftPayload::pageSettings(largerText);
    const std::vector<RecordWriters> records{
        {"/settings/memory-intelligence",
         {skills("SkillDailyEnabled", {{"enabled", true}}, "/skillDailyEnabled", "/skill_daily_enabled", true),
          skills("SkillAfterTaskEnabled", {{"enabled", false}}, "/skillAfterTaskEnabled", "/skill_after_task_enabled", false),
          skills("SkillDailyTimeLocal", {{"time", "05:30"}}, "/skillDailyTimeLocal", "/skill_daily_time_local", "05:30"),
          skills("SkillProcessingModel", {{"modelId", "local-a"}}, "/skillProcessingModel", "/skill_processing_model", "local-a"),
          skills("SkillReconciliationMinInstances", {{"minInstances", 5}}, "/skillReconciliationMinInstances",
                 "/skill_reconciliation_min_instances", 5),
          memoryShown(memory("memoryDailyEnabled", "/memory_daily_enabled", true)),
          memoryShown(memory("memoryAfterTaskEnabled", "/memory_after_task_enabled", true)),
          memoryShown(memory("memoryDailyTimeLocal", "/memory_daily_time_local", "06:15")),
          memoryShown(memory("memoryProcessingModel", "/memory_processing_model", "local-a"))}},
        {"/settings/models",
         {{"the close-on-insert setting", "nuvloReasoningDefaultsSettingsBridge", "nuvloReasoningDefaultsSettings",
           {{"type", "requestUpdateCloseAssistantSessionOnInsert"}, {"enabled", true}}, "/settings/closeAssistantSessionOnInsert",
           "/close_assistant_session_on_insert", true, "GET"},
          {"the region-selection setting", "nuvloReasoningDefaultsSettingsBridge", "nuvloReasoningDefaultsSettings",
           {{"type", "requestUpdateUseRegionSelection"}, {"enabled", true}}, "/settings/useRegionSelection",
           "/use_region_selection", true, "GET"},
          {"the local vision fallback", "nuvloModelsSettingsBridge", "nuvloModelsSettings",
           {{"type", "requestUpdateVisionFallback"}, {"enabled", true}}, "/localVisionFallbackEnabled",
           "/local_vision_fallback_enabled", true, "GET"},
          {"the dictation model", "nuvloTranscriptionSettingsBridge", "nuvloTranscriptionSettings",
           {{"type", "requestUpdateSelectedModel"}, {"modelId", "whisper-x"}}, "/settings/selectedModel",
           "/transcription_model", "whisper-x", "GET"}},
         [](StandInBackend& backend) {
             serveModelsPane(backend);
             backend.seedSettings("/settings/transcription", listedTranscription);
             backend.seedSettings("/settings/meeting-detection", listedDetection);
             backend.seedSettings("/settings/models", R"({"persistence_duration": 300, "vision_model": "v",
                 "language_model": "l", "reasoning_model": "local-a", "transcription_model": "t", "use_api_models": false,
                 "close_assistant_session_on_insert": false, "assistant_output_paste_mode": "always",
                 "use_region_selection": false, "selected_model":"m","local_vision_fallback_enabled":false,
                 "local_vision_model_id":"Qwen-qwen3vl-8b-instruct-q4km","reasoning_fallback_enabled":true,
                 "reasoning_fallback_model_id":""})");
         }},
        // The appearance page's draft is begun before the other pane changes the turn expansion.
        {"/settings/appearance",
         {{"the appearance draft's text size", "nuvloAppearanceSettingsBridge", "nuvloAppearanceSettings",
           {{"type", "saveDraft"}, {"draft", largerTextDraft}}, "/settings/textScale", "/text_scale", 1.25, "PUT",
           {{"type", "previewDraft"}, {"draft", largerTextDraft}}},
          {"the turn expansion", "nuvloReasoningDefaultsSettingsBridge", "nuvloReasoningDefaultsSettings",
           {{"type", "requestUpdateAgentTaskChainExpansion"}, {"value", "multiple"}}, "/settings/agentTaskChainExpansion",
           "/agent_task_chain_expansion", "multiple", "PUT"}},
         [this](StandInBackend&) {
             // The client holds what the backend was just seeded with, as after a launch's read.
             client().settingsCaches().cachedAppearanceSettings.replace(AppearanceSettings{});
             applyAppearanceSettings(AppearanceSettings{});
         }}};
    std::map<std::string_view, boost::json::value> shownByPage;
    // A page that is told only of its change's success shows the value it sent.
    const auto shown = [&](const FieldWriter& writer, const char* requestId) {
        for (const auto& event : pageEvents(writer.page)) {
            if (event.at("type") == "intentResult" && event.at("requestId") == requestId && event.at("status") == "success")
                shownByPage[writer.page] = writer.value;
            if (event.at("type") != "init" && event.at("type") != "snapshot" && event.at("type") != "state")
                continue;
            const auto read = json::parse(json::write(event));
            boost::system::error_code absent;
            if (const auto* value = read.find_pointer(writer.shownAt, absent))
                shownByPage[writer.page] = *value;
        }
        return shownByPage[writer.page];
    };
    const auto storedOf = [&](const std::string& resource, const FieldWriter& writer) {
        boost::system::error_code absent;
        const auto held = json::parse(*backend->settings(resource));
        const auto* value = held.find_pointer(writer.storedAt, absent);
        return value ? *value : boost::json::value();
    };
    const auto change = [this](const FieldWriter& writer, const char* requestId) {
        auto message = writer.change;
        message["requestId"] = requestId;
        post(writer.bridge, std::move(message));
    };
    for (const auto& record : records) {
        for (std::size_t i = 0; i < record.writers.size(); ++i) {
            for (std::size_t j = i + 1; j < record.writers.size(); ++j) {
                const auto& one = record.writers[i];
                const auto& other = record.writers[j];
                if (one.bridge == other.bridge)
                    continue;
                for (const bool oneFirst : {true, false}) {
                    const auto& first = oneFirst ? one : other;
                    const auto& second = oneFirst ? other : one;
                    SCOPED_TRACE(std::string(first.name) + " first, its " + first.lateMethod + " late, then " + second.name);
                    serveReasoningAndMemory(*backend);
                    if (record.serve)
                        record.serve(*backend);
                    answerReads(record.resource);
                    shownByPage.clear();
                    ready(first.bridge);
                    drive();
                    if (second.bridge != first.bridge) {
                        ready(second.bridge);
                        drive();
                    }
                    for (const auto* writer : {&first, &second})
                        if (!writer->begin.empty())
                            post(writer->bridge, writer->begin);
                    drive();
                    if (std::string_view(first.lateMethod) == "GET")
                        answerNextReadLate(RacedValue{first.name, first.bridge, first.page, {}, {}, record.resource, first.shownAt,
                                                      record.resource, first.storedAt, unchanged});
                    else
                        answerNextWriteLate(record.resource);
                    change(first, "c1");
                    drive();
                    change(second, "c2");
                    drive();
                    waitOutTheLateRead();
                    EXPECT_EQ(storedOf(record.resource, first), first.value) << "the first change is held";
                    EXPECT_EQ(storedOf(record.resource, second), second.value) << "the second change is held";
                    EXPECT_EQ(shown(first, "c1"), storedOf(record.resource, first)) << first.page << " shows what the backend holds";
                    EXPECT_EQ(shown(second, "c2"), storedOf(record.resource, second)) << second.page << " shows what the backend holds";
                }
            }
        }
    }
}

} // namespace
} // namespace nuvlo::testing
