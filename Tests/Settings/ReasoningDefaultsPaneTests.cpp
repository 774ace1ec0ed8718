// The reasoning-defaults pane: the load and its order, the checks made before anything is sent,
// one-key writes of every default, the read-back of a new reasoning model, and the turn
// expansion taking its turn behind an appearance save.
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/NotificationCenter.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view reasoningBridge = "nuvloReasoningDefaultsSettingsBridge";
constexpr std::string_view reasoningPage = "nuvloReasoningDefaultsSettings";

constexpr std::string_view installedModels = R"({
  "llm": {"variants": {
    "b": {"model_id": "local-beta", "name": "beta", "capabilities": ["reasoning"], "valid": true},
    "a": {"model_id": "local-alpha", "name": "alpha", "capabilities": ["reasoning"], "valid": true},
    "c": {"model_id": "local-Alpha", "name": "Alpha", "capabilities": ["reasoning"], "valid": true},
    "d": {"model_id": "unchecked", "name": "aaa", "capabilities": ["reasoning"]},
    "e": {"model_id": "vision", "name": "eye", "capabilities": ["vision"], "valid": true}}}})";

constexpr std::string_view apiModels = R"({"status": "success", "api_models_enabled": true, "models": [
  {"id": "cloud", "name": "cloud", "display_name": "Cloud", "provider": "openai", "is_api_model": true},
  {"id": "mine", "name": "mine", "display_name": "Mine", "provider": "custom", "is_api_model": true},
  {"id": "hidden", "name": "hidden", "display_name": "Hidden", "provider": "openai", "is_api_model": false}]})";

constexpr std::string_view storedModelSettings =
    R"({"persistence_duration": 300, "vision_model": "v", "language_model": "l", "reasoning_model": "local-beta",
        "transcription_model": "t", "use_api_models": false, "close_assistant_session_on_insert": false,
        "assistant_output_paste_mode": "always", "use_region_selection": false,
        "local_vision_fallback_enabled": true, "local_reasoning_fallback_model": "local-alpha"})";

class ReasoningDefaultsPane : public SettingsShellTest {
protected:
    ReasoningDefaultsPane()
    {
        backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, std::string(installedModels))});
        backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, std::string(apiModels))});
        backend->seedSettings("/settings/models", std::string(storedModelSettings));
        backend->seedSettings("/settings/assistant-session",
                              R"({"enable_push_to_talk": false, "push_to_talk_threshold_ms": 750, "default_input_modality": "Type"})");
        backend->seedSettings("/settings/agent-task",
                              R"({"enable_push_to_talk": false, "push_to_talk_threshold_ms": 750, "default_input_modality": "TEXT"})");
        backend->seedSettings("/settings/appearance", json::encodeJSON(AppearanceSettings{}));
        backend->seedSettings("/settings/conversation-widget", R"({"is_sidebar_collapsed": false, "default_conversation_only": true})");
        shell().show();
        // The other panes' own start-up reads are over before a test looks at its own.
        drive();
    }

    // The pane loaded; its init.
    boost::json::object load()
    {
        ready(reasoningBridge);
        drive();
        auto events = takeEvents(reasoningPage);
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? boost::json::object{} : events.front();
    }

    std::vector<boost::json::object> request(std::string type, boost::json::object body)
    {
        body["type"] = std::move(type);
        body["requestId"] = "r1";
        post(reasoningBridge, std::move(body));
        drive();
        return takeEvents(reasoningPage);
    }

    std::vector<boost::json::object> putBodies(const std::string& path)
    {
        std::vector<boost::json::object> bodies;
        for (const auto& recorded : requestsTo(path))
            if (recorded.method == "PUT")
                bodies.push_back(json::parse(recorded.body).as_object());
        return bodies;
    }
};

TEST_F(ReasoningDefaultsPane, TheLoadReadsEverythingInOrderAndSendsOneInit)
{
    const auto before = backend->requests().size();
    const auto init = load();
    std::vector<std::string> paths;
    const auto recorded = backend->requests();
    for (auto it = recorded.begin() + std::ptrdiff_t(before); it != recorded.end(); ++it)
        paths.push_back(it->method + " " + it->path);
    EXPECT_EQ(paths, (std::vector<std::string>{"GET /models/installed", "GET /settings/api_models/reasoning",
                                               "GET /settings/models", "GET /settings/assistant-session",
                                               "GET /settings/agent-task", "GET /settings/appearance",
                                               "GET /settings/conversation-widget"}));
    EXPECT_EQ(init.at("type"), "init");
    EXPECT_EQ(init.at("isLoading"), false);
    const auto& settings = init.at("settings").as_object();
    EXPECT_EQ(settings.size(), 19u);
    std::vector<std::string> localNames;
    for (const auto& model : settings.at("localModels").as_array())
        localNames.emplace_back(model.at("name").as_string());
    EXPECT_EQ(localNames, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(settings.at("apiModels").as_array().size(), 1u);
    EXPECT_EQ(settings.at("customModels").as_array().at(0).at("id"), "mine");
    EXPECT_EQ(settings.at("selectedModelId"), "local-beta");
    EXPECT_EQ(settings.at("agentTaskDefaultModality"), "text");
    EXPECT_EQ(settings.at("assistantSessionDefaultModality"), "type");
    EXPECT_EQ(settings.at("conversationDefaultConversationOnly"), true);
    EXPECT_EQ(settings.at("keepModelLoadedWhileWindowOpen"), true);
}

TEST_F(ReasoningDefaultsPane, TheTurnExpansionIsShownAsTheBackendStoresIt)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
        {"triple", "triple"}, {"Multiple", "Multiple"}, {"multiple", "multiple"}, {std::nullopt, "single"}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored.value_or("(absent)"));
        auto appearance = json::encode(AppearanceSettings{}).as_object();
        appearance.erase("agent_task_chain_expansion");
        if (stored)
            appearance["agent_task_chain_expansion"] = *stored;
        backend->seedSettings("/settings/appearance", json::write(appearance));
        EXPECT_EQ(load().at("settings").at("agentTaskChainExpansion"), boost::json::value(shown));
    }
}

TEST_F(ReasoningDefaultsPane, AFailedWritingAssistantReadDoesNotStopTheLaterReads)
{
    backend->script("GET", "/settings/assistant-session", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    ready(reasoningBridge);
    drive();
    EXPECT_EQ(requestsTo("/settings/conversation-widget").size(), 1u);
    const auto events = takeEvents(reasoningPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "loadError");
    EXPECT_TRUE(std::string_view(events[0].at("message").as_string()).starts_with("Failed to load Vask settings: "))
        << events[0].at("message");
}

TEST_F(ReasoningDefaultsPane, RefusedValuesGetTheStoredStateAndAnErrorAndSendNothing)
{
    load();
    struct Case {
        const char* type;
        boost::json::object fields;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"requestUpdateModelUnloadDelay", {{"seconds", 7201}}, "The unload delay must be between Immediately and 2 hours."},
        {"requestUpdateModelUnloadDelay", {{"seconds", -1}}, "The unload delay must be between Immediately and 2 hours."},
        {"requestUpdateAgentTaskPushToTalkThreshold", {{"thresholdMs", 499}},
         "Push-to-talk thresholds must be between 500 and 5000 milliseconds."},
        {"requestUpdateAssistantSessionPushToTalkThreshold", {{"thresholdMs", 5001}},
         "Push-to-talk thresholds must be between 500 and 5000 milliseconds."},
        {"requestUpdateSelectedModel", {{"modelId", "mine"}}, "That reasoning model is no longer available."},
        {"requestUpdateSelectedModel", {{"modelId", "LOCAL-BETA"}}, "That reasoning model is no longer available."},
    };
    for (const auto& [type, fields, message] : cases) {
        const auto events = request(type, fields);
        ASSERT_EQ(events.size(), 2u) << type;
        EXPECT_EQ(events[0].at("type"), "snapshot") << type;
        EXPECT_EQ(events[0].at("settings").at("modelUnloadDelaySeconds"), 300) << type;
        EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "r1"}, {"status", "error"},
                                                  {"message", message}}))
            << type;
    }
    for (const auto& recorded : backend->requests())
        EXPECT_NE(recorded.method, "PUT") << recorded.path;
}

TEST_F(ReasoningDefaultsPane, AnUnsupportedTurnExpansionIsNotAnswered)
{
    load();
    EXPECT_TRUE(request("requestUpdateAgentTaskChainExpansion", {{"value", "Multiple"}}).empty());
    EXPECT_TRUE(request("requestUpdateAssistantOutputPasteMode", {{"mode", "NEVER"}}).empty());
    EXPECT_TRUE(putBodies("/settings/appearance").empty());
}

TEST_F(ReasoningDefaultsPane, AModelSettingWritesOnlyItsKeyAndKeepsEveryOtherStoredKey)
{
    load();
    const auto events = request("requestUpdateAssistantOutputPasteMode", {{"mode", "never"}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "r1"}, {"status", "success"}}));
    const auto puts = putBodies("/settings/models");
    ASSERT_EQ(puts.size(), 1u);
    auto expected = json::parse(storedModelSettings).as_object();
    expected["assistant_output_paste_mode"] = "never";
    EXPECT_EQ(puts[0], expected);

    request("requestUpdateModelUnloadDelay", {{"seconds", 90.7}});
    EXPECT_EQ(putBodies("/settings/models").at(1).at("persistence_duration"), 90);
    EXPECT_EQ(json::parse(*backend->settings("/settings/models")).at("local_vision_fallback_enabled"), true);
}

TEST_F(ReasoningDefaultsPane, AModelTheBackendDidNotStoreIsReportedWithTheReReadState)
{
    load();
    // Every read shows the old model, whatever the write said.
    backend->script("GET", "/settings/models",
                    {ScriptedAnswer::json(200, R"({"status":"success","settings":)" + std::string(storedModelSettings) + "}")});
    backend->script("PUT", "/settings/models", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    const auto events = request("requestUpdateSelectedModel", {{"modelId", "local-alpha"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[0].at("settings").at("selectedModelId"), "local-beta");
    EXPECT_EQ(events[1].at("message"), "The reasoning model was not updated.");
    EXPECT_EQ(putBodies("/settings/models").at(0).at("reasoning_model"), "local-alpha");
}

TEST_F(ReasoningDefaultsPane, AgentTaskAndConversationWritesSendOneKeyAndFollowTheCache)
{
    load();
    EXPECT_EQ(request("requestUpdateAgentTaskPushToTalk", {{"enabled", true}}).at(0).at("status"), "success");
    ASSERT_EQ(requestsTo("/settings/agent-task").back().body, R"({"enable_push_to_talk":true})");
    const auto reads = requestsTo("/settings/agent-task").size();
    EXPECT_TRUE(getCachedAgentTaskSettings(client()).enablePushToTalk);
    EXPECT_EQ(requestsTo("/settings/agent-task").size(), reads);

    EXPECT_EQ(request("requestUpdateConversationDefaultConversationOnly", {{"enabled", true}}).at(0).at("status"), "success");
    EXPECT_EQ(requestsTo("/settings/conversation-widget").back().body, R"({"default_conversation_only":true})");
}

TEST_F(ReasoningDefaultsPane, ATurnExpansionPostsTheAppearanceNoticeOnce)
{
    load();
    int notices = 0;
    const auto observer = platform->notifications->addObserver(std::string(appearanceSettingsCacheUpdated),
                                                               [&](const auto&) { ++notices; });
    const auto events = request("requestUpdateAgentTaskChainExpansion", {{"value", "multiple"}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("status"), "success");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get()->agentTaskChainExpansion, "multiple");
}

TEST_F(ReasoningDefaultsPane, ATurnExpansionBesideAnAppearanceSaveKeepsBoth)
{
    load();
    ready("nuvloAppearanceSettingsBridge");
    takeEvents("nuvloAppearanceSettings");
    // The backend takes each write of the whole record and answers it 2 s late.
    backend->handle("PUT", "/settings/appearance", [this](const RecordedRequest& request) {
        auto slow = ScriptedAnswer::json(200, R"({"status":"success"})").after(2s);
        slow.then = [this, body = request.body] { backend->seedSettings("/settings/appearance", body); };
        return slow;
    });
    AppearanceSettings draft;
    draft.preferredFont = "Menlo";
    post("nuvloAppearanceSettingsBridge",
         {{"type", "saveDraft"}, {"requestId", "s1"}, {"draft", ReactAppearanceSettingsDraftPayload::pageSettings(draft)}});
    request("requestUpdateAgentTaskChainExpansion", {{"value", "multiple"}});
    env.fastForwardBy(5s);
    drive();

    const auto puts = putBodies("/settings/appearance");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].at("agent_task_chain_expansion"), "single");
    EXPECT_EQ(puts[1].at("preferred_font"), "Menlo");
    EXPECT_EQ(puts[1].at("agent_task_chain_expansion"), "multiple");
}

// A default the backend takes after the window's close is still put in the cache the other
// windows read.
TEST_F(ReasoningDefaultsPane, AnAgentTaskDefaultTakenAfterTheCloseIsInTheCache)
{
    load();
    backend->handle("PUT", "/settings/agent-task", [this](const RecordedRequest& request) {
        auto held = json::parse(*backend->settings("/settings/agent-task")).as_object();
        const auto written = json::parse(request.body);
        for (const auto& [key, value] : written.as_object())
            held[key] = value;
        backend->seedSettings("/settings/agent-task", json::write(held));
        return ScriptedAnswer::json(200, R"({"status":"success"})").after(1s);
    });
    post(reasoningBridge, {{"type", "requestUpdateAgentTaskPushToTalk"}, {"requestId", "r1"}, {"enabled", true}});
    drive();
    shell().window()->performClose();
    env.fastForwardBy(2s);
    drive();
    EXPECT_TRUE(client().settingsCaches().cachedAgentTaskSettings.get().value_or(AgentTaskSettings{}).enablePushToTalk);
}

} // namespace
} // namespace nuvlo::testing
