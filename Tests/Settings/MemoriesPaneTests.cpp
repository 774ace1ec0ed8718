// The memories pane: what a settings object must hold, the store and the passes with their
// answers, stopping and progress, the offered models, and stores taking turns.
#include "Platform/JSON/JSONParser.h"
#include "Settings/ReasoningMemoryBackend.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view memoriesBridge = "nuvloMemoriesSettingsBridge";
constexpr std::string_view memoriesScript = "window.nuvloMemoriesSettings.onEvent(event)";

constexpr std::string_view storedMemories = R"({"enabled_sources": ["mail"], "history_days": 30, "carding_enabled": true,
  "carding_interval_minutes": 60, "limit_per_source_per_pass": 50, "narrative_enabled": false, "narrative_model": "",
  "narrative_mode": "batch", "narrative_scheduled_time": "02:00", "narrative_interval_minutes": 120,
  "narrative_batch_size": 10, "narrative_max_attempts": 3, "narrative_max_records": 500})";

constexpr std::string_view memoriesStats = R"({"collected": 4, "summarized": 1, "awaiting_summary": 3, "awaiting_retry": 0,
  "failed": 0, "awaiting_collection": 2, "by_source": [{"kind": "mail", "collected": 4, "awaiting_collection": 2}]})";

constexpr std::string_view memoriesInstalled = R"({"llm": {"variants": {
  "z": {"model_id": "local-zeta", "name": "zeta", "capabilities": ["reasoning"], "valid": true}}}})";
constexpr std::string_view memoriesCloud = R"({"status": "success", "api_models_enabled": true, "models": [
  {"id": "cloud-a", "name": "a", "display_name": "Able", "provider": "openai", "is_api_model": true}]})";

// The page's settings object for the stored settings, with `changes` applied.
boost::json::object pageMemories(const boost::json::object& changes = {})
{
    auto page = pageMemoriesSettings(30);
    for (const auto& [key, value] : changes)
        page[key] = value;
    return page;
}

class MemoriesPane : public SettingsShellTest {
protected:
    MemoriesPane()
    {
        backend->seedSettings("/settings/derozu", std::string(storedMemories));
        backend->script("GET", "/settings/derozu/stats", {ScriptedAnswer::json(200, std::string(memoriesStats))});
        backend->script("GET", "/settings/derozu/narrative/progress", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
        backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, std::string(memoriesInstalled))});
        backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, std::string(memoriesCloud))});
        shell().show();
    }

    std::vector<boost::json::object> events()
    {
        std::vector<boost::json::object> found;
        for (const auto& call : takeCalls(memoriesScript))
            found.push_back(call.second.at("event").as_object());
        return found;
    }

    void load()
    {
        ready(memoriesBridge);
        drive();
        const auto init = events();
        ASSERT_EQ(init.size(), 1u);
        ASSERT_EQ(init[0].at("type"), "init");
    }

    std::vector<boost::json::object> send(std::string type, boost::json::object body = {})
    {
        body["type"] = std::move(type);
        body["requestId"] = "m1";
        post(memoriesBridge, std::move(body));
        drive();
        return events();
    }

    std::vector<boost::json::object> settingsWrites()
    {
        std::vector<boost::json::object> bodies;
        for (const auto& recorded : requestsTo("/settings/derozu"))
            if (recorded.method == "PUT")
                bodies.push_back(json::parse(recorded.body).as_object());
        return bodies;
    }
};

TEST_F(MemoriesPane, TheInitCarriesNullForAMissingProgressAndLocalModelsFirst)
{
    ready(memoriesBridge);
    drive();
    const auto init = events();
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].at("settings").at("historyDays"), 30);
    EXPECT_EQ(init[0].at("stats").at("bySource").at(0).at("awaitingCollection"), 2);
    EXPECT_TRUE(init[0].at("narrativeProgress").is_null());
    EXPECT_EQ(init[0].at("availableModels"),
              (boost::json::array{{{"id", "local-zeta"}, {"displayName", "zeta"}, {"isLocal", true}},
                                  {{"id", "cloud-a"}, {"displayName", "Able"}, {"isLocal", false}}}));
}

TEST_F(MemoriesPane, SettingsThatDoNotReadAreNotAnswered)
{
    load();
    for (const auto& settings : {boost::json::value(pageMemories({{"historyDays", 30.5}})),
                                 boost::json::value(pageMemories({{"cardingEnabled", "yes"}})), boost::json::value("all")}) {
        EXPECT_TRUE(send("requestUpdateSettings", {{"settings", settings}}).empty());
    }
    auto missing = pageMemories();
    missing.erase("narrativeMaxRecords");
    EXPECT_TRUE(send("requestUpdateSettings", {{"settings", missing}}).empty());
    EXPECT_TRUE(settingsWrites().empty());
}

TEST_F(MemoriesPane, AnUpdateStoresThePagesValuesAndAnswersWithANullMessage)
{
    load();
    const auto stored = send("requestUpdateSettings", {{"settings", pageMemories({{"historyDays", 7}, {"extra", 1}})}});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].at("type"), "snapshot");
    EXPECT_EQ(stored[0].at("settings").at("historyDays"), 7);
    EXPECT_EQ(stored[1],
              (boost::json::object{{"type", "intentResult"}, {"requestId", "m1"}, {"status", "success"}, {"message", nullptr}}));
    EXPECT_EQ(settingsWrites().at(0).at("history_days"), 7);

    const auto refused = send("requestUpdateSettings", {{"settings", pageMemories({{"narrativeModel", "gone"}})}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].at("message"), "The selected evaluator model is unavailable.");

    backend->script("PUT", "/settings/derozu", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    const auto failed = send("requestUpdateSettings", {{"settings", pageMemories()}});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].at("message"), "Error: failed to save Memories settings");
}

TEST_F(MemoriesPane, PassesAnswerWithTheBackendsMessageOrTheirOwn)
{
    load();
    backend->script("POST", "/settings/derozu/narrative/run-now", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    backend->script("POST", "/settings/derozu/carding/run-now",
                    {ScriptedAnswer::json(200, R"({"status":"success","message":"Collected 3."})")});
    backend->script("POST", "/settings/derozu/narrative/cancel", {ScriptedAnswer::json(200, R"({"status":"success"})")});

    const auto summary = send("requestSummarizeNow");
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].at("type"), "snapshot");
    EXPECT_EQ(summary[1].at("message"), "Summaries started.");
    EXPECT_EQ(settingsWrites().size(), 1u);

    const auto collect = send("requestCollectNow");
    ASSERT_EQ(collect.size(), 2u);
    EXPECT_EQ(collect[1].at("message"), "Collected 3.");

    const auto stop = send("requestCancelSummarize");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].at("message"), "Stopping summaries after items in progress.");

    EXPECT_TRUE(send("requestNarrativeProgress").empty());
}

TEST_F(MemoriesPane, ARefusedRequestLeavesTheLoadUnderWayToAnswer)
{
    backend->script("GET", "/settings/derozu",
                    [] {
                        auto slow = ScriptedAnswer::json(200, R"({"status":"success","settings":)" + std::string(storedMemories) + "}");
                        slow.delay = 2s;
                        return std::vector{slow};
                    }());
    ready(memoriesBridge);
    post(memoriesBridge, {{"type", "requestRefreshStats"}, {"requestId", "m1"}});
    drive();
    env.fastForwardBy(3s);
    drive();
    const auto answered = events();
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[0].at("message"), "Memories settings have not finished loading.");
    EXPECT_EQ(answered[1].at("type"), "init");
}

TEST_F(MemoriesPane, ASummaryPassBesideAnUpdateStoresTheUpdatesValues)
{
    load();
    backend->handle("PUT", "/settings/derozu", [](const RecordedRequest& request) {
        auto slow = ScriptedAnswer::json(200, R"({"status":"success","updated_settings":)" + request.body + "}");
        slow.delay = 1s;
        return slow;
    });
    backend->script("POST", "/settings/derozu/narrative/run-now", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    post(memoriesBridge, {{"type", "requestUpdateSettings"}, {"requestId", "u1"}, {"settings", pageMemories({{"historyDays", 7}})}});
    post(memoriesBridge, {{"type", "requestSummarizeNow"}, {"requestId", "s1"}});
    drive();
    env.fastForwardBy(3s);
    drive();

    const auto writes = settingsWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].at("history_days"), 7);
    EXPECT_EQ(writes[1].at("history_days"), 7);
}

} // namespace
} // namespace nuvlo::testing
