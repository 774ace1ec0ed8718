// The home pane: its picture of the other owners' settings (also with the backend down), the
// switches and what each sends, the two model choices, the three actions without an application,
// and the newest of overlapping updates being the only one answered.
#include <atomic>

#include "App/Wiring/ServiceWiring.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/Settings/SettingsCaches.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view homeBridge = "nuvloHomeSettingsBridge";
constexpr std::string_view homePage = "nuvloHomeSettings";

constexpr std::string_view homeMeeting = R"({"enabled": false, "start_at_startup": false, "mode": "auto",
  "poll_seconds": 5, "excluded_bundle_ids": [], "excluded_app_names": [], "cooldown_minutes": 10,
  "use_calendar_enrichment": false, "require_calendar_match": false, "auto_end": true, "inactivity_timeout_minutes": 5})";

class HomePane : public SettingsShellTest {
protected:
    HomePane()
    {
        backend->seedSettings("/settings/behavior",
                              R"({"enable_monitoring_at_startup": false, "enable_voice_listener_at_startup": true})");
        backend->seedSettings("/settings/meeting-detection", std::string(homeMeeting));
        shell().show();
        drive();
        takeEvents(homePage);
    }

    std::vector<boost::json::object> send(boost::json::object body)
    {
        post(homeBridge, std::move(body));
        drive();
        return takeEvents(homePage);
    }
    std::vector<boost::json::object> toggle(const std::string& field, boost::json::value value, const std::string& id = "t")
    {
        return send({{"type", "updateToggle"}, {"requestId", id}, {"field", field}, {"value", std::move(value)}});
    }
    std::vector<std::string> writesTo(const std::string& path) const
    {
        std::vector<std::string> bodies;
        for (const auto& request : requestsTo(path))
            if (request.method == "PUT")
                bodies.push_back(request.body);
        return bodies;
    }
};

boost::json::object homeResult(const std::string& id, const std::string& status, const std::string& message = "")
{
    boost::json::object result{{"type", "intentResult"}, {"requestId", id}, {"status", status}};
    if (!message.empty())
        result["message"] = message;
    return result;
}

class HomePaneBackendDown : public SettingsShellTest {
protected:
    HomePaneBackendDown()
    {
        backend->stopListening();
        backend->dropConnections();
        shell().show();
    }
};

TEST_F(HomePaneBackendDown, TheInitStillComesWithEverythingOff)
{
    ready(homeBridge);
    drive();
    env.fastForwardBy(30s);
    drive();
    const auto events = takeEvents(homePage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    EXPECT_EQ(events[0].at("protocolVersion"), 1);
    const auto& fields = events[0].at("fields").as_object();
    for (const auto* key : {"enableMonitoringAtStartup", "enableVoiceListenerAtStartup", "startActivityCaptureAtLaunch",
                            "startMeetingDetectionAtLaunch", "activityCaptureEnabled", "meetingDetectionEnabled",
                            "proactiveSuggestionsEnabled", "backgroundBehaviorAvailable", "activityCaptureAvailable",
                            "meetingDetectionAvailable", "proactiveSuggestionsAvailable", "setupAssistantStateAvailable"})
        EXPECT_EQ(fields.at(key), false) << key;
    EXPECT_EQ(fields.at("permissionsTotalCount"), 5);
    EXPECT_EQ(fields.at("transcriptionModelsAvailable"), true);
    EXPECT_EQ(fields.size(), 26u);
}

TEST_F(HomePane, TheInitReadsTheOwners)
{
    ready(homeBridge);
    drive();
    const auto events = takeEvents(homePage);
    ASSERT_EQ(events.size(), 1u);
    const auto& fields = events[0].at("fields").as_object();
    EXPECT_EQ(fields.at("backgroundBehaviorAvailable"), true);
    EXPECT_EQ(fields.at("enableVoiceListenerAtStartup"), true);
    EXPECT_EQ(fields.at("enableMonitoringAtStartup"), false);
    EXPECT_EQ(fields.at("meetingDetectionAvailable"), true);
}

TEST_F(HomePane, ANumberCountsAsASwitchAndTheAnswerIsCached)
{
    const auto events = toggle("enableMonitoringAtStartup", 1);
    EXPECT_EQ(writesTo("/settings/behavior"), std::vector<std::string>{R"({"enable_monitoring_at_startup":true})"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[0].at("fields").at("enableMonitoringAtStartup"), true);
    EXPECT_EQ(events[1], homeResult("t", "success"));
    const auto cached = client().settingsCaches().cachedBehaviorSettings.get();
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->enableMonitoringAtStartup);
}

TEST_F(HomePane, MeetingStartUpOnAlsoSwitchesDetectionOnButOffLeavesIt)
{
    toggle("startMeetingDetectionAtLaunch", true);
    toggle("startMeetingDetectionAtLaunch", false);
    EXPECT_EQ(writesTo("/settings/meeting-detection"),
              (std::vector<std::string>{R"({"enabled":true,"start_at_startup":true})", R"({"start_at_startup":false})"}));
}

TEST_F(HomePane, FailuresAnswerWithTheFieldsText)
{
    struct Case {
        const char* field;
        const char* method;
        const char* path;
        const char* message;
    };
    for (const auto& c : {Case{"enableVoiceListenerAtStartup", "PUT", "/settings/behavior", "Failed to update startup behavior."},
                          Case{"startActivityCaptureAtLaunch", "PUT", "/settings/activity-capture",
                               "Failed to update Activity Capture startup preference."},
                          Case{"startMeetingDetectionAtLaunch", "PUT", "/settings/meeting-detection",
                               "Failed to update Meeting/Call Detection startup preference."}}) {
        backend->script(c.method, c.path, {ScriptedAnswer::json(500, "{}")});
        const auto events = toggle(c.field, true);
        ASSERT_EQ(events.size(), 2u) << c.field;
        EXPECT_EQ(events[0].at("type"), "snapshot");
        EXPECT_EQ(events[1], homeResult("t", "error", c.message));
    }
}

TEST_F(HomePane, AFailedMeetingReloadSendsNoSwitch)
{
    backend->script("GET", "/settings/meeting-detection", {ScriptedAnswer::json(500, "{}")});
    const auto events = toggle("meetingDetectionEnabled", true);
    EXPECT_TRUE(writesTo("/settings/meeting-detection").empty());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], homeResult("t", "error", "Failed to update Meeting/Call Detection."));
}

TEST_F(HomePane, TheMeetingSwitchGoesThroughItsViewModel)
{
    const auto events = toggle("meetingDetectionEnabled", true);
    EXPECT_EQ(writesTo("/settings/meeting-detection"), std::vector<std::string>{R"({"enabled":true})"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], homeResult("t", "success"));
}

TEST_F(HomePane, AnApiReasoningModelWhileApiModelsAreOffIsRefusedAndALocalOneStored)
{
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, R"({"llm": {"variants": {
        "a": {"model_id": "local-alpha", "name": "alpha", "capabilities": ["reasoning"], "valid": true}}}})")});
    backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, R"({"status": "success",
        "api_models_enabled": true, "models": [{"id": "cloud", "name": "cloud", "display_name": "Cloud",
        "provider": "openai", "is_api_model": true}]})")});
    backend->seedSettings("/settings/models", R"({"persistence_duration": 300, "vision_model": "v", "language_model": "l",
        "reasoning_model": "local-alpha", "transcription_model": "t", "use_api_models": false,
        "close_assistant_session_on_insert": false, "assistant_output_paste_mode": "always", "use_region_selection": false,
        "local_vision_fallback_enabled": true, "local_reasoning_fallback_model": "local-alpha"})");
    ready(homeBridge);
    drive();
    const auto init = takeEvents(homePage);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].at("fields").at("reasoningModelsAvailable"), true);
    EXPECT_EQ(init[0].at("fields").at("apiModels").as_array().size(), 1u);

    const auto events = send({{"type", "updateSelectedModel"}, {"requestId", "m"}, {"modelId", "cloud"}});
    EXPECT_EQ(events, std::vector<boost::json::object>{homeResult("m", "error", "That reasoning model is no longer available.")});
    EXPECT_TRUE(writesTo("/settings/models").empty());

    const auto chosen = send({{"type", "updateSelectedModel"}, {"requestId", "l"}, {"modelId", "local-alpha"}});
    EXPECT_EQ(writesTo("/settings/models").size(), 1u);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].at("fields").at("selectedModelId"), "local-alpha");
    EXPECT_EQ(chosen[1], homeResult("l", "success"));
}

TEST_F(HomePane, AnUnlistedTranscriptionModelIsRefusedWithoutASwap)
{
    const auto events = send({{"type", "updateSelectedTranscriptionModel"}, {"requestId", "s"}, {"modelId", "nowhere"}});
    EXPECT_EQ(events,
              std::vector<boost::json::object>{homeResult("s", "error", "That transcription model is no longer available.")});
    EXPECT_TRUE(requestsTo("/settings/transcription/model/swap").empty());
}

// A transcription model the backend activates after the window's close is still the one the
// dictation's cache holds.
TEST_F(HomePane, ATranscriptionModelActivatedAfterTheCloseIsInTheCache)
{
    client().settingsCaches().cachedTranscriptionSettings.replace(TranscriptionSettings{});
    backend->script("GET", "/models/installed",
                    {ScriptedAnswer::json(200, R"({"stt": {"variants": {"s": {"model_id": "small", "name": "small",
                        "capabilities": ["transcription"], "valid": true}}}})")});
    backend->script("POST", "/settings/transcription/model/swap",
                    {ScriptedAnswer::json(200, R"({"model_id": "small", "loaded": true, "service_kind": "local",
                        "elapsed_ms": 5, "no_op": false})")
                         .after(1s)});
    post(homeBridge, {{"type", "updateSelectedTranscriptionModel"}, {"requestId", "s"}, {"modelId", "small"}});
    drive();
    ASSERT_EQ(requestsTo("/settings/transcription/model/swap").size(), 1u);
    shell().window()->performClose();
    env.fastForwardBy(2s);
    drive();
    EXPECT_EQ(client().settingsCaches().cachedTranscriptionSettings.get().value_or(TranscriptionSettings{}).selectedModel, "small");
}

TEST_F(HomePane, WithoutTheApplicationTheOpensFailAndTheReportSucceeds)
{
    EXPECT_EQ(send({{"type", "openSetupAssistant"}, {"requestId", "a"}}),
              std::vector<boost::json::object>{homeResult("a", "error", "Unable to open the Setup Assistant.")});
    EXPECT_EQ(send({{"type", "openPowerUserGuide"}, {"requestId", "g"}}),
              std::vector<boost::json::object>{homeResult("g", "error", "Unable to open the Capabilities Guide.")});
    EXPECT_EQ(send({{"type", "reportProblem"}, {"requestId", "r"}}), std::vector<boost::json::object>{homeResult("r", "success")});
}

TEST_F(HomePane, TheInstalledApplicationReportsByMailEvenWithoutABundle)
{
    ServiceWiring::install(client());
    backend->script("POST", "/diagnostics/problem-report", {ScriptedAnswer::json(500, "{}")});
    const auto events = send({{"type", "reportProblem"}, {"requestId", "r"}});
    ServiceWiring::remove();
    EXPECT_EQ(events, std::vector<boost::json::object>{homeResult("r", "success")});
    const auto reports = requestsTo("/diagnostics/problem-report");
    ASSERT_EQ(reports.size(), 1u);
    const auto body = json::parse(reports[0].body).as_object();
    EXPECT_EQ(body.at("source"), "settings_home");
    EXPECT_TRUE(body.contains("app_version"));
    EXPECT_TRUE(body.contains("macos_version"));
    EXPECT_FALSE(body.contains("detail"));
    const auto& opened = platform->workspace->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("mailto:"));
    EXPECT_NE(opened[0].find("nothing%20to%20attach"), std::string::npos);
}

TEST_F(HomePane, OfTwoOverlappingUpdatesOnlyTheSecondAnswers)
{
    auto reads = std::make_shared<std::atomic<int>>(0);
    backend->handle("GET", "/settings/behavior", [reads](const RecordedRequest&) {
        auto answer = ScriptedAnswer::json(200, R"({"status": "ok", "settings": {"enable_monitoring_at_startup": true,
            "enable_voice_listener_at_startup": true}})");
        if (++*reads == 1)
            answer.delay = 5s;
        return answer;
    });
    post(homeBridge, {{"type", "updateToggle"}, {"requestId", "first"}, {"field", "enableMonitoringAtStartup"}, {"value", true}});
    drive();
    post(homeBridge, {{"type", "updateToggle"}, {"requestId", "second"}, {"field", "enableMonitoringAtStartup"}, {"value", true}});
    drive();
    env.fastForwardBy(6s);
    drive();
    EXPECT_EQ(reads->load(), 2);
    const auto events = takeEvents(homePage);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[1], homeResult("second", "success"));
}

TEST_F(HomePane, MalformedMessagesGetNoAnswer)
{
    EXPECT_TRUE(send({{"type", "reactReady"}, {"protocolVersion", 2}}).empty());
    EXPECT_TRUE(toggle("volume", true).empty());
    EXPECT_TRUE(toggle("activityCaptureEnabled", "on").empty());
    EXPECT_TRUE(send({{"type", "updateSelectedModel"}, {"requestId", "m"}}).empty());
    EXPECT_TRUE(send({{"type", "openPowerUserGuide"}}).empty());
    EXPECT_TRUE(send({{"type", "dance"}, {"requestId", "d"}}).empty());
    EXPECT_TRUE(writesTo("/settings/activity-capture").empty());
}

} // namespace
} // namespace nuvlo::testing
