// The memory-intelligence pane: the offered models and their order, one-key setting writes and
// the checks before them, run now and decline with their answers, and the editor opens.
#include "Platform/JSON/JSONParser.h"
#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view memoryBridge = "nuvloMemoryIntelligenceSettingsBridge";
constexpr std::string_view memoryPage = "nuvloMemoryIntelligenceSettings";

constexpr std::string_view memoryInstalledModels = R"({
  "llm": {"variants": {
    "b": {"model_id": "local-beta", "name": "beta", "capabilities": ["reasoning"], "valid": true},
    "a": {"model_id": "local-Alpha", "name": "Alpha", "capabilities": ["reasoning"], "valid": true},
    "n": {"model_id": "no-flag", "name": "aardvark", "capabilities": ["reasoning"]}}}})";

constexpr std::string_view memoryCloudModels = R"({"status": "success", "api_models_enabled": true, "models": [
  {"id": "cloud-alpha", "name": "x", "display_name": "alpha", "provider": "openai", "is_api_model": true}]})";

constexpr std::string_view memoryDocuments =
    R"({"documents": [{"file_name": "profile.md", "content": "secret text", "size_bytes": 12}]})";
constexpr std::string_view memoryProposals = R"({"proposals": [{"id": "p1", "target_file_name": "profile.md",
  "entry": "Likes tea", "source": "task", "created_at": "2026-01-01T00:00:00Z", "status": "pending"}]})";

class MemoryIntelligencePane : public SettingsShellTest {
protected:
    MemoryIntelligencePane()
    {
        backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, std::string(memoryInstalledModels))});
        backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, std::string(memoryCloudModels))});
        backend->seedSettings("/settings/memory-intelligence",
                              R"({"memory_after_task_enabled": false, "memory_daily_enabled": false,
                                  "memory_daily_time_local": "03:00", "skill_after_task_enabled": true,
                                  "skill_daily_enabled": false, "skill_daily_time_local": "04:00",
                                  "skill_reconciliation_min_instances": 2})");
        backend->script("GET", "/memory/", {ScriptedAnswer::json(200, std::string(memoryDocuments))});
        backend->script("GET", "/memory/promotions", {ScriptedAnswer::json(200, std::string(memoryProposals))});
        ProfileEditorLauncher::shared().install(
            {.open = [this](const ProfileEditorRequest& request,
                            ProfileEditorLauncher::OnClose completion) { opened.emplace_back(request, std::move(completion)); },
             .bringToFront = [](const std::string&) {}});
        shell().show();
    }

    ~MemoryIntelligencePane() override { ProfileEditorLauncher::shared().install({}); }

    void load()
    {
        ready(memoryBridge);
        drive();
        const auto events = takeEvents(memoryPage);
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].at("type"), "init");
    }

    std::vector<boost::json::object> send(boost::json::object body)
    {
        post(memoryBridge, std::move(body));
        drive();
        return takeEvents(memoryPage);
    }

    std::vector<RecordedRequest> settingsWrites()
    {
        std::vector<RecordedRequest> found;
        for (const auto& recorded : requestsTo("/settings/memory-intelligence"))
            if (recorded.method == "PUT")
                found.push_back(recorded);
        return found;
    }

    std::vector<std::pair<ProfileEditorRequest, ProfileEditorLauncher::OnClose>> opened;
};

TEST_F(MemoryIntelligencePane, TheInitOffersTheReasoningModelsByDisplayName)
{
    ready(memoryBridge);
    drive();
    const auto events = takeEvents(memoryPage);
    ASSERT_EQ(events.size(), 1u);
    std::vector<std::string> names;
    for (const auto& model : events[0].at("availableModels").as_array())
        names.emplace_back(model.at("displayName").as_string());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(events[0].at("settings").as_object().size(), 4u);
    EXPECT_TRUE(events[0].at("settings").at("memoryProcessingModel").is_null());
    const auto& document = events[0].at("documents").at(0).as_object();
    EXPECT_FALSE(document.contains("content"));
    EXPECT_TRUE(document.at("capBytes").is_null());
    EXPECT_TRUE(events[0].at("proposals").at(0).at("why").is_null());
}

TEST_F(MemoryIntelligencePane, ASettingIsRefusedBeforeTheLoadAndForAnUnlistedModel)
{
    const auto early = send({{"type", "updateSetting"}, {"requestId", "u0"}, {"field", "memoryDailyEnabled"}, {"value", true}});
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].at("message"), "Memory settings have not finished loading.");
    load();
    const auto refused = send({{"type", "updateSetting"}, {"requestId", "u1"}, {"field", "memoryProcessingModel"}, {"value", "x"}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].at("message"), "The selected evaluator model is unavailable.");
    EXPECT_TRUE(settingsWrites().empty());

    const auto cleared =
        send({{"type", "updateSetting"}, {"requestId", "u2"}, {"field", "memoryProcessingModel"}, {"value", nullptr}});
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "u2"}, {"status", "success"}}));
    EXPECT_EQ(cleared[1].at("type"), "snapshot");
    ASSERT_EQ(settingsWrites().size(), 1u);
    EXPECT_EQ(settingsWrites()[0].body, R"({"memory_processing_model":null})");
}

TEST_F(MemoryIntelligencePane, AnAnswerWithoutStatusIsAFailureAndKeepsTheCache)
{
    load();
    backend->script("PUT", "/settings/memory-intelligence",
                    {ScriptedAnswer::json(200, R"({"updated_settings": {"memory_after_task_enabled": true,
                        "memory_daily_enabled": true, "memory_daily_time_local": "05:00", "skill_after_task_enabled": true,
                        "skill_daily_enabled": false, "skill_daily_time_local": "04:00",
                        "skill_reconciliation_min_instances": 2}})")});
    const auto failed = send({{"type", "updateSetting"}, {"requestId", "u1"}, {"field", "memoryDailyEnabled"}, {"value", true}});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].at("message"), "Failed to update memory setting.");
    backend->script("POST", "/memory/run-now",
                    {ScriptedAnswer::json(200, R"({"memory_proposals_added": 0, "skill_candidates_added": 0, "errors": []})")});
    const auto run = send({{"type", "runIntelligenceNow"}, {"requestId", "r1"}});
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[0].at("settings").at("memoryDailyEnabled"), false);
}

TEST_F(MemoryIntelligencePane, RunNowSendsTheListsFirstThenWhatTheRunAdded)
{
    load();
    struct Case {
        const char* answer;
        const char* status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"memory_proposals_added": 2, "skill_candidates_added": 0, "errors": []})", "success",
         "Added 2 memory proposal(s) and 0 skill candidate(s)."},
        {R"({"memory_proposals_added": 1, "skill_candidates_added": 1, "errors": ["a", "b"]})", "error",
         "Memory intelligence completed with errors: a, b"},
    };
    for (const auto& [answer, status, message] : cases) {
        backend->script("POST", "/memory/run-now", {ScriptedAnswer::json(200, answer)});
        const auto events = send({{"type", "runIntelligenceNow"}, {"requestId", "r1"}});
        ASSERT_EQ(events.size(), 2u) << answer;
        EXPECT_EQ(events[0].at("type"), "snapshot");
        EXPECT_EQ(events[1],
                  (boost::json::object{{"type", "intentResult"}, {"requestId", "r1"}, {"status", status}, {"message", message}}));
    }
}

TEST_F(MemoryIntelligencePane, AnUnlistedProposalIsRefusedWithoutARequest)
{
    load();
    backend->script("POST", "/memory/promotions/{id}/decline", {ScriptedAnswer::json(200, "{}")});
    const auto refused = send({{"type", "declineProposal"}, {"requestId", "d1"}, {"id", "p9"}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].at("message"), "The selected memory proposal is unavailable.");
    EXPECT_TRUE(requestsTo("/memory/promotions/p9/decline").empty());

    const auto declined = send({{"type", "declineProposal"}, {"requestId", "d2"}, {"id", "p1"}});
    ASSERT_EQ(declined.size(), 2u);
    EXPECT_EQ(declined[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "d2"}, {"status", "success"}}));
    EXPECT_EQ(requestsTo("/memory/promotions/p1/decline").size(), 1u);
}

TEST_F(MemoryIntelligencePane, ListedItemsOpenInTheEditorAndAChangeReloadsTheLists)
{
    load();
    EXPECT_TRUE(send({{"type", "openMemoryFile"}, {"fileName", "other.md"}}).empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(send({{"type", "openMemoryFile"}, {"fileName", "profile.md"}}).empty());
    EXPECT_TRUE(send({{"type", "openMemoryProposal"}, {"id", "p1"}}).empty());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first.windowKey(), "memory_file:profile.md");
    EXPECT_EQ(opened[1].first.windowKey(), "memory_proposal:p1");

    const auto reads = requestsTo("/memory/").size();
    opened[0].second(true);
    drive();
    EXPECT_EQ(requestsTo("/memory/").size(), reads + 1);
    const auto events = takeEvents(memoryPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
}

} // namespace
} // namespace nuvlo::testing
