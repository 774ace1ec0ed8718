// The skills pane and the skills half of its view model: the load and its failures, the updates
// and their checks, deletions with their confirmation, runs, the editor and the reconciliation
// workspace with its lock.
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"
#include "Settings/ReasoningMemory/ReconciliationWorkspaceLauncher.h"
#include "Settings/ReasoningMemory/SkillsSettingsPane.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view skillsBridge = "nuvloSkillsSettingsBridge";
constexpr std::string_view skillsPage = "nuvloSkillsSettings";

constexpr std::string_view skillsInstalledModels = R"({
  "llm": {"variants": {
    "a": {"model_id": "local-a", "name": "alpha", "capabilities": ["reasoning"], "valid": true},
    "z": {"model_id": "local-z", "name": "Zed", "capabilities": ["reasoning"], "valid": true}}}})";
constexpr std::string_view skillsCloudModels = R"({"status": "success", "api_models_enabled": true, "models": [
  {"id": "cloud-b", "name": "b", "display_name": "Beta", "provider": "openai", "is_api_model": true}]})";
constexpr std::string_view skillsList = R"({"skills": [{"slug": "t", "title": "T", "when_to_use": "w", "triggers": ["x"],
  "size_bytes": 10, "cap_bytes": 100, "observation_count": 3, "version": 2}]})";
constexpr std::string_view skillsCandidates = R"({"candidates": [{"id": "c1", "title": "C", "when_to_use": "w",
  "triggers": [], "procedure_markdown": "p", "expected_result": "r", "source_task_ids": ["t1"], "source": "task",
  "created_at": "2026-01-01", "status": "pending", "observation_count": 1}]})";

std::string reconciliationStatus(bool active)
{
    return std::string(R"({"active": )") + (active ? "true" : "false") + R"(, "pending_count": 0, "action_count": 0})";
}

// The workspace window as the launcher sees it, ended by the test.
struct FakeWorkspace final : ReconciliationWorkspaceLauncher::Window {
    void show() override { ++shows; }
    std::function<void()> end;
    int shows = 0;
};

class SkillsPane : public SettingsShellTest {
protected:
    SkillsPane()
    {
        backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, std::string(skillsInstalledModels))});
        backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, std::string(skillsCloudModels))});
        backend->seedSettings("/settings/models",
                              R"({"persistence_duration": 300, "vision_model": "v", "language_model": "l",
                                  "reasoning_model": "local-a", "transcription_model": "t", "use_api_models": false,
                                  "close_assistant_session_on_insert": false, "assistant_output_paste_mode": "always",
                                  "use_region_selection": false})");
        backend->seedSettings("/settings/memory-intelligence",
                              R"({"memory_after_task_enabled": false, "memory_daily_enabled": true,
                                  "memory_daily_time_local": "03:00", "memory_processing_model": "local-a",
                                  "skill_after_task_enabled": true, "skill_daily_enabled": false,
                                  "skill_daily_time_local": "04:00", "skill_processing_model": "local-z",
                                  "skill_reconciliation_min_instances": 2})");
        backend->script("GET", "/memory/skills", {ScriptedAnswer::json(200, std::string(skillsList))});
        backend->script("GET", "/memory/skill-candidates", {ScriptedAnswer::json(200, std::string(skillsCandidates))});
        scriptStatus(false);
        ProfileEditorLauncher::shared().install(
            {.open = [this](const ProfileEditorRequest& request,
                            ProfileEditorLauncher::OnClose completion) { opened.emplace_back(request, std::move(completion)); },
             .bringToFront = [](const std::string&) {}});
        ReconciliationWorkspaceLauncher::shared().install(
            [this](std::function<void()> completion) {
                workspace = std::make_shared<FakeWorkspace>();
                workspace->end = std::move(completion);
                ++workspacesMade;
                return workspace;
            },
            client());
        shell().show();
    }
    ~SkillsPane() override
    {
        ProfileEditorLauncher::shared().install({});
        ReconciliationWorkspaceLauncher::shared().uninstall();
    }

    void scriptStatus(bool active) const
    {
        backend->script("GET", "/memory/reconciliation/session/status", {ScriptedAnswer::json(200, reconciliationStatus(active))});
    }
    ReasoningSettingsViewModel& model() { return *shell().pane<SkillsSettingsPane>().skillsSettings(); }
    boost::json::object load()
    {
        ready(skillsBridge);
        drive();
        auto events = takeEvents(skillsPage);
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? boost::json::object{} : events[0];
    }
    std::vector<boost::json::object> send(boost::json::object body)
    {
        post(skillsBridge, std::move(body));
        drive();
        return takeEvents(skillsPage);
    }
    static boost::json::object resultOf(const std::vector<boost::json::object>& events)
    {
        return events.empty() ? boost::json::object{} : events.back();
    }
    std::vector<boost::json::object> settingsWrites() const
    {
        std::vector<boost::json::object> writes;
        for (const auto& request : requestsTo("/settings/memory-intelligence"))
            if (request.method == "PUT")
                writes.push_back(json::parse(request.body).as_object());
        return writes;
    }

    std::vector<std::pair<ProfileEditorRequest, ProfileEditorLauncher::OnClose>> opened;
    std::shared_ptr<FakeWorkspace> workspace;
    int workspacesMade = 0;
};

TEST_F(SkillsPane, TheInitCarriesTheWholeStateWithLocalEvaluatorsOnlyByTheirCharacters)
{
    const auto init = load();
    EXPECT_EQ(init.at("type"), "init");
    EXPECT_EQ(init.at("protocolVersion"), 1);
    EXPECT_EQ(init.size(), 16u);
    std::vector<std::string> names;
    for (const auto& entry : init.at("availableSkillProcessingModels").as_array())
        names.emplace_back(entry.at("displayName").as_string());
    EXPECT_EQ(names, (std::vector<std::string>{"Zed", "alpha"}));
    const auto& skill = init.at("savedSkills").at(0).as_object();
    EXPECT_EQ(skill.size(), 8u);
    EXPECT_TRUE(skill.at("lastUsed").is_null());
    EXPECT_EQ(init.at("skillCandidates").at(0).as_object().size(), 5u);
    EXPECT_EQ(init.at("skillDailyTimeLocal"), "04:00");
    EXPECT_TRUE(init.at("statusMessage").is_null());

    post(skillsBridge, {{"type", "reactReady"}, {"protocolVersion", 2}});
    post(skillsBridge, {{"type", "reactReady"}});
    drive();
    EXPECT_TRUE(takeEvents(skillsPage).empty());
}

TEST_F(SkillsPane, OnlyTheStatusReadFailingKeepsTheListsAndSaysSo)
{
    load();
    backend->script("GET", "/memory/skills", {ScriptedAnswer::json(200, R"({"skills": []})")});
    backend->script("GET", "/memory/reconciliation/session/status", {ScriptedAnswer::json(500, R"({"detail": "down"})")});
    const auto init = load();
    EXPECT_TRUE(init.at("statusMessage").as_string().starts_with("Error loading skills: "));
    EXPECT_EQ(init.at("savedSkills").as_array().size(), 1u);
    EXPECT_FALSE(init.at("isLoadingSkillsState").as_bool());
}

TEST_F(SkillsPane, TheThresholdIsCheckedThenCutToItsWholeNumber)
{
    load();
    for (const double value : {0.0, 21.0}) {
        const auto result = resultOf(send({{"type", "requestUpdateSkillReconciliationMinInstances"}, {"requestId", "r"},
                                           {"minInstances", value}}));
        EXPECT_EQ(result.at("status"), "error");
        EXPECT_EQ(result.at("message"), "The reconciliation threshold must be between 1 and 20 observations.");
    }
    EXPECT_TRUE(settingsWrites().empty());
    const auto events =
        send({{"type", "requestUpdateSkillReconciliationMinInstances"}, {"requestId", "r7"}, {"minInstances", 7.9}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("skillReconciliationMinInstances"), 7);
    EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "r7"}, {"status", "success"}}));
    const auto writes = settingsWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 9u);
    EXPECT_EQ(writes[0].at("skill_reconciliation_min_instances"), 7);
    EXPECT_EQ(writes[0].at("memory_processing_model"), "local-a");
}

TEST_F(SkillsPane, TheViewModelRaisesLowThresholdsToOneAndLeavesAnAbsentModelOut)
{
    load();
    for (const std::int64_t value : {0, -3, 25})
        run(model().updateSkillReconciliationMinInstances(value)).value();
    run(model().updateSkillProcessingModel(std::nullopt)).value();
    const auto writes = settingsWrites();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].at("skill_reconciliation_min_instances"), 1);
    EXPECT_EQ(writes[1].at("skill_reconciliation_min_instances"), 1);
    EXPECT_EQ(writes[2].at("skill_reconciliation_min_instances"), 25);
    EXPECT_FALSE(writes[3].contains("skill_processing_model"));
    EXPECT_EQ(writes[3].size(), 8u);
    EXPECT_FALSE(model().skillsStatusMessage);
}

TEST_F(SkillsPane, OverlappingUpdatesEachKeepTheOthersChange)
{
    load();
    auto first = model().updateSkillDailyEnabled(true);
    auto second = model().updateSkillDailyTimeLocal("05:30");
    auto both = [](boost::asio::awaitable<void> a, boost::asio::awaitable<void> b) -> boost::asio::awaitable<void> {
        using namespace boost::asio::experimental::awaitable_operators;
        co_await (std::move(a) && std::move(b));
    };
    run(both(std::move(first), std::move(second))).value();
    const auto stored = json::parse(*backend->settings("/settings/memory-intelligence")).as_object();
    EXPECT_EQ(stored.at("skill_daily_enabled"), true);
    EXPECT_EQ(stored.at("skill_daily_time_local"), "05:30");
}

TEST_F(SkillsPane, AnUnknownEvaluatorIsRefusedAndNoModelIsAllowed)
{
    load();
    auto result = resultOf(send({{"type", "requestUpdateSkillProcessingModel"}, {"requestId", "r"}, {"modelId", "cloud-b"}}));
    EXPECT_EQ(result.at("message"), "The selected evaluator model is unavailable.");
    result = resultOf(send({{"type", "requestUpdateSkillProcessingModel"}, {"requestId", "r"}}));
    EXPECT_EQ(result.at("status"), "success");
    EXPECT_EQ(settingsWrites().size(), 1u);
}

TEST_F(SkillsPane, DeletingAsksFirstAndACancelAnswersSuccessAlone)
{
    load();
    platform->alerts->answerNextWith("Cancel");
    auto events = send({{"type", "requestDeleteSkill"}, {"requestId", "d1"}, {"slug", "t"}});
    ASSERT_EQ(platform->alerts->alerts().size(), 1u);
    const auto& alert = *platform->alerts->alerts().at(0);
    EXPECT_EQ(alert.messageText(), "Delete \"T\"?");
    EXPECT_EQ(alert.informativeText(), "This removes the saved skill. This cannot be undone.");
    ASSERT_EQ(alert.buttons().size(), 2u);
    EXPECT_EQ(alert.buttons()[0].title, "Delete Skill");
    EXPECT_EQ(alert.buttons()[1].title, "Cancel");
    EXPECT_EQ(events, (std::vector<boost::json::object>{{{"type", "intentResult"}, {"requestId", "d1"}, {"status", "success"}}}));
    EXPECT_TRUE(requestsTo("/memory/skills/t").empty());

    backend->script("DELETE", "/memory/skills/t", {ScriptedAnswer::json(200, R"({"status": "success"})")});
    platform->alerts->answerNextWith("Delete Skill");
    events = send({{"type", "requestDeleteSkill"}, {"requestId", "d2"}, {"slug", "t"}});
    EXPECT_EQ(requestsTo("/memory/skills/t").size(), 1u);
    EXPECT_EQ(resultOf(events).at("status"), "success");
}

TEST_F(SkillsPane, AnUnknownSlugIsRefusedWithoutAnAlert)
{
    load();
    const auto events = send({{"type", "requestDeleteSkill"}, {"requestId", "d"}, {"slug", "gone"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[1].at("message"), "That saved skill is no longer available.");
    EXPECT_TRUE(platform->alerts->alerts().empty());
}

TEST_F(SkillsPane, ASlugDeletedTwiceAtOnceSendsOneDelete)
{
    load();
    ScriptedAnswer slow = ScriptedAnswer::json(200, R"({"status": "success"})");
    slow.delay = 1s;
    backend->script("DELETE", "/memory/skills/a%20b", {slow});
    auto first = model().deleteSkill("a b");
    auto second = model().deleteSkill("a b");
    auto both = [](boost::asio::awaitable<void> a, boost::asio::awaitable<void> b) -> boost::asio::awaitable<void> {
        using namespace boost::asio::experimental::awaitable_operators;
        co_await (std::move(a) && std::move(b));
    };
    run(both(std::move(first), std::move(second))).value();
    EXPECT_EQ(requestsTo("/memory/skills/a%20b").size(), 1u);
    EXPECT_TRUE(model().pendingSkillDeletionSlugs.empty());
}

TEST_F(SkillsPane, ARunAnswersWithItsSummary)
{
    load();
    backend->script("POST", "/memory/run-now",
                    {ScriptedAnswer::json(200, R"({"memory_proposals_added": 0, "skill_candidates_added": 2, "errors": []})"),
                     ScriptedAnswer::json(200, R"({"memory_proposals_added": 1, "skill_candidates_added": 0, "errors": ["a", "b"]})")});
    auto result = resultOf(send({{"type", "requestRunIntelligenceNow"}, {"requestId", "run"}}));
    EXPECT_EQ(result.at("status"), "success");
    EXPECT_EQ(result.at("message"), "Added 0 memory proposal(s) and 2 skill candidate(s).");
    result = resultOf(send({{"type", "requestRunIntelligenceNow"}, {"requestId", "run"}}));
    EXPECT_EQ(result.at("message"), "Completed with errors: a, b");
}

TEST_F(SkillsPane, OpeningASkillOrCandidateGoesToTheEditorAndAChangeReloads)
{
    load();
    send({{"type", "openSkill"}, {"slug", "nope"}});
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(send({{"type", "openSkill"}, {"slug", "t"}}).empty());
    EXPECT_TRUE(send({{"type", "openSkillCandidate"}, {"id", "c1"}}).empty());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, (ProfileEditorRequest{ProfileEditorRequest::Mode::skill, "t"}));
    EXPECT_EQ(opened[1].first, (ProfileEditorRequest{ProfileEditorRequest::Mode::skillCandidate, "c1"}));
    const auto reads = requestsTo("/memory/skills").size();
    opened[0].second(false);
    drive();
    EXPECT_TRUE(takeEvents(skillsPage).empty());
    opened[1].second(true);
    drive();
    EXPECT_EQ(requestsTo("/memory/skills").size(), reads + 1);
    const auto events = takeEvents(skillsPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
}

TEST_F(SkillsPane, TwoOpensStartOneSessionAndTheWorkspaceLocksThePaneUntilItCloses)
{
    load();
    ScriptedAnswer slow = ScriptedAnswer::json(200, R"({"status": "started"})");
    slow.delay = 1s;
    backend->script("POST", "/memory/reconciliation/session", {slow});
    post(skillsBridge, {{"type", "openReconciliationWorkspace"}});
    post(skillsBridge, {{"type", "openReconciliationWorkspace"}});
    drive();
    env.fastForwardBy(2s);
    drive();
    EXPECT_EQ(requestsTo("/memory/reconciliation/session").size(), 1u);
    EXPECT_EQ(workspacesMade, 1);
    auto events = takeEvents(skillsPage);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().at("reconciliationActive"), true);

    auto result = resultOf(send({{"type", "requestUpdateSkillReconciliationMinInstances"}, {"requestId", "r"},
                                 {"minInstances", 21}}));
    EXPECT_EQ(result.at("message"), "Reconciliation settings are unavailable while the reconciliation workspace is open.");
    result = resultOf(send({{"type", "requestDeleteSkill"}, {"requestId", "r"}, {"slug", "t"}}));
    EXPECT_EQ(result.at("message"), "Saved skills are locked while the reconciliation workspace is open.");
    result = resultOf(send({{"type", "requestDeclineCandidate"}, {"requestId", "r"}, {"id", "c1"}}));
    EXPECT_EQ(result.at("message"), "Skill candidates are locked while the reconciliation workspace is open.");
    result = resultOf(send({{"type", "requestRunIntelligenceNow"}, {"requestId", "r"}}));
    EXPECT_EQ(result.at("message"), "Skill intelligence is already running or locked by the reconciliation workspace.");
    send({{"type", "openSkill"}, {"slug", "t"}});
    EXPECT_TRUE(opened.empty());

    // Focusing is always allowed.
    const auto shows = workspace->shows;
    send({{"type", "focusReconciliationWorkspace"}});
    EXPECT_EQ(workspace->shows, shows + 1);

    workspace->end();
    drive();
    EXPECT_FALSE(model().reconciliationActive);
    events = takeEvents(skillsPage);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().at("reconciliationActive"), false);
}

TEST_F(SkillsPane, ASessionLeftActiveOpensItsWorkspaceWithoutANewSession)
{
    scriptStatus(true);
    const auto init = load();
    EXPECT_EQ(init.at("reconciliationActive"), true);
    // The lock comes from the backend; opening the workspace is the way out of it.
    post(skillsBridge, {{"type", "openReconciliationWorkspace"}});
    drive();
    EXPECT_TRUE(requestsTo("/memory/reconciliation/session").empty());
    ASSERT_EQ(workspacesMade, 1);
    EXPECT_TRUE(model().reconciliationActive);

    scriptStatus(false);
    workspace->end();
    drive();
    EXPECT_FALSE(model().reconciliationActive);
    EXPECT_EQ(requestsTo("/memory/reconciliation/session/discard").size(), 1u);
}

TEST_F(SkillsPane, AFailedStartSaysSoAndKeepsThePaneOpen)
{
    load();
    backend->script("GET", "/memory/reconciliation/session/status", {ScriptedAnswer::json(500, "{}")});
    backend->script("POST", "/memory/reconciliation/session", {ScriptedAnswer::json(500, R"({"detail": "busy"})")});
    post(skillsBridge, {{"type", "openReconciliationWorkspace"}});
    drive();
    EXPECT_EQ(workspacesMade, 0);
    const auto events = takeEvents(skillsPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].at("statusMessage").as_string().starts_with("Error starting reconciliation: "));
    EXPECT_FALSE(model().reconciliationActive);
}

} // namespace
} // namespace nuvlo::testing
