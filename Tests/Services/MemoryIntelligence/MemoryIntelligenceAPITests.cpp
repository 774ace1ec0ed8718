// Memory intelligence and skills against the stand-in backend.
#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Services/MemoryIntelligence/MemoryIntelligenceAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using testing::ScriptedAnswer;

const std::string settingsBody = R"({"memory_after_task_enabled":true,"memory_daily_enabled":false,
    "memory_daily_time_local":"21:30","memory_processing_model":null,"skill_after_task_enabled":false,
    "skill_daily_enabled":true,"skill_daily_time_local":"07:00","skill_processing_model":"qwen3:8b",
    "skill_reconciliation_min_instances":3})";

class MemoryIntelligenceAPITests : public testing::BackendClientTest {
protected:
    MemoryIntelligenceAPITests() { run(client().updatePortAndCheckStatus()); }

    template <class T>
    std::string decodingFailure(testing::StartedTask<T> task)
    {
        const auto error = task.template failureAs<json::DecodingError>();
        EXPECT_TRUE(error) << failure(task);
        return error ? error->what() : "";
    }
};

TEST_F(MemoryIntelligenceAPITests, SettingsAreReadAndWrittenWhole)
{
    backend->script("GET", "/settings/memory-intelligence", {ScriptedAnswer::json(200, R"({"settings":)" + settingsBody + "}")});
    auto read = run(getMemoryIntelligenceSettings(client())).value();
    EXPECT_TRUE(read.memoryAfterTaskEnabled);
    EXPECT_EQ(read.memoryDailyTimeLocal, "21:30");
    EXPECT_EQ(read.memoryProcessingModel, std::nullopt);
    EXPECT_EQ(read.skillProcessingModel, "qwen3:8b");
    EXPECT_EQ(read.skillReconciliationMinInstances, 3);

    std::string stored = settingsBody;
    stored.replace(stored.find("\"memory_daily_enabled\":false"), 28, "\"memory_daily_enabled\":true");
    backend->script("PUT", "/settings/memory-intelligence",
                    {ScriptedAnswer::json(200, R"({"status":"updated","updated_settings":)" + stored + "}")});
    read.memoryDailyEnabled = true;
    const auto updated = run(updateMemoryIntelligenceSettings(client(), read)).value();
    EXPECT_EQ(updated, read);
    const auto puts = requestsTo("/settings/memory-intelligence");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].method, "PUT");
    // The null model is left out, not written back as null.
    EXPECT_EQ(json::parse(puts[1].body), json::parse(R"({"memory_after_task_enabled":true,"memory_daily_enabled":true,
        "memory_daily_time_local":"21:30","skill_after_task_enabled":false,"skill_daily_enabled":true,
        "skill_daily_time_local":"07:00","skill_processing_model":"qwen3:8b","skill_reconciliation_min_instances":3})"));
}

TEST_F(MemoryIntelligenceAPITests, SettingsAnswersInTheWrongShapeFailToDecode)
{
    std::string camel = settingsBody;
    camel.replace(camel.find("memory_after_task_enabled"), 25, "memoryAfterTaskEnabled");
    backend->script("GET", "/settings/memory-intelligence", {ScriptedAnswer::json(200, R"({"settings":)" + camel + "}")});
    EXPECT_TRUE(run(getMemoryIntelligenceSettings(client())).value().memoryAfterTaskEnabled);

    backend->script("GET", "/settings/memory-intelligence", {ScriptedAnswer::json(200, settingsBody)});
    EXPECT_NE(decodingFailure(run(getMemoryIntelligenceSettings(client()))).find("settings"), std::string::npos);
    backend->script("PUT", "/settings/memory-intelligence", {ScriptedAnswer::json(200, R"({"status":"updated"})")});
    EXPECT_NE(decodingFailure(run(updateMemoryIntelligenceSettings(client(), {}))).find("updatedSettings"), std::string::npos);
    backend->script("GET", "/settings/memory-intelligence", {ScriptedAnswer::json(503, "{}")});
    EXPECT_EQ(run(getMemoryIntelligenceSettings(client())).failureAs<APIError>().value().kind(), APIError::Kind::serverError);
}

TEST_F(MemoryIntelligenceAPITests, DocumentsAndProposalsAreListed)
{
    backend->script("GET", "/memory/", {ScriptedAnswer::json(200, R"({"documents":[
        {"file_name":"about-me.md","content":"# Me","size_bytes":4,"cap_bytes":8192,"updated_at":"2026-01-02T03:04:05Z"},
        {"file_name":"work.md","content":"","size_bytes":0}]})")});
    const auto documents = run(listMemoryDocuments(client())).value();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].capBytes, 8192);
    EXPECT_EQ(documents[0].updatedAt, "2026-01-02T03:04:05Z");
    EXPECT_EQ(documents[1].capBytes, std::nullopt);
    EXPECT_EQ(documents[1].updatedAt, std::nullopt);

    backend->script("GET", "/memory/", {ScriptedAnswer::json(200, R"({"documents":[]})")});
    EXPECT_TRUE(run(listMemoryDocuments(client())).value().empty());
    backend->script("GET", "/memory/", {ScriptedAnswer::json(200, R"({"files":[]})")});
    EXPECT_NE(decodingFailure(run(listMemoryDocuments(client()))).find("documents"), std::string::npos);

    backend->script("GET", "/memory/promotions", {ScriptedAnswer::json(200, R"({"proposals":[{"id":"p1",
        "target_file_name":"work.md","entry":"Prefers short mails","why":null,"source":"agent_task",
        "created_at":"2026-01-02T03:04:05Z","status":"pending"}]})")});
    const auto proposals = run(listMemoryProposals(client())).value();
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].targetFileName, "work.md");
    EXPECT_EQ(proposals[0].why, std::nullopt);
    EXPECT_EQ(proposals[0].confidence, std::nullopt);
}

TEST_F(MemoryIntelligenceAPITests, SkillsAndCandidatesAreListed)
{
    backend->script("GET", "/memory/skill-candidates", {ScriptedAnswer::json(200, R"({"candidates":[{"id":"c1",
        "title":"Weekly report","when_to_use":"Fridays","triggers":["report"],"procedure_markdown":"1. Gather",
        "expected_result":"A mail","source_task_ids":["t1","t2"],"source":"reconciliation",
        "created_at":"2026-01-02","status":"pending","observation_count":2}]})")});
    const auto candidates = run(listSkillCandidates(client())).value();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].sourceTaskIds, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(candidates[0].observationCount, 2);

    const std::string skill = R"({"slug":"weekly-report","title":"Weekly report","when_to_use":"Fridays",
        "triggers":[],"size_bytes":120,"observation_count":4,"version":2)";
    backend->script("GET", "/memory/skills", {ScriptedAnswer::json(200, R"({"skills":[)" + skill + R"(,"cap_bytes":4096}]})")});
    const auto skills = run(listSkills(client())).value();
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0].capBytes, 4096);
    EXPECT_EQ(skills[0].lastUsed, std::nullopt);
    // Unlike a document's, a skill's cap is required.
    backend->script("GET", "/memory/skills", {ScriptedAnswer::json(200, R"({"skills":[)" + skill + "}]}")});
    EXPECT_NE(decodingFailure(run(listSkills(client()))).find("capBytes"), std::string::npos);
}

TEST_F(MemoryIntelligenceAPITests, DeclinesPostAnEmptyObjectAndIgnoreTheAnswer)
{
    backend->script("POST", "/memory/promotions/p1/decline", {ScriptedAnswer::text(200, "declined")});
    backend->script("POST", "/memory/skill-candidates/c%2F1/decline", {ScriptedAnswer::json(200, "{}")});
    run(declineMemoryProposal(client(), "p1")).value();
    run(declineSkillCandidate(client(), "c/1")).value();
    for (const auto& path : {"/memory/promotions/p1/decline", "/memory/skill-candidates/c%2F1/decline"}) {
        const auto requests = requestsTo(path);
        ASSERT_EQ(requests.size(), 1u) << path;
        EXPECT_EQ(requests[0].body, "{}");
        EXPECT_EQ(requests[0].headers.get("Content-Type"), "application/json");
    }
    backend->script("POST", "/memory/promotions/p2/decline", {ScriptedAnswer::json(404, "{}")});
    EXPECT_EQ(failure(run(declineMemoryProposal(client(), "p2"))), "The Nuvlo backend returned an error (HTTP 404).");
    const auto sent = backend->requestCount();
    for (const auto& id : {"", "..", "."}) {
        EXPECT_EQ(run(declineMemoryProposal(client(), id)).failureAs<APIError>().value().kind(), APIError::Kind::invalidURL);
        EXPECT_EQ(run(deleteSkill(client(), id)).failureAs<APIError>().value().kind(), APIError::Kind::invalidURL);
    }
    EXPECT_EQ(backend->requestCount(), sent);
}

TEST_F(MemoryIntelligenceAPITests, DeletingASkillAddressesItsSlug)
{
    backend->script("DELETE", "/memory/skills/weekly-report", {ScriptedAnswer::text(200, "gone")});
    run(deleteSkill(client(), "weekly-report")).value();
    ASSERT_EQ(requestsTo("/memory/skills/weekly-report").size(), 1u);
    EXPECT_EQ(requestsTo("/memory/skills/weekly-report")[0].method, "DELETE");
}

TEST_F(MemoryIntelligenceAPITests, RunNowAndReconciliationStatusAreReturnedWhole)
{
    backend->script("POST", "/memory/run-now", {ScriptedAnswer::json(200, R"({"memory_proposals_added":0,"skill_candidates_added":0,"errors":[]})")});
    const auto nothing = run(runMemoryIntelligenceNow(client())).value();
    EXPECT_EQ(nothing, (MemoryRunNowDTO{0, 0, {}}));
    EXPECT_EQ(requestsTo("/memory/run-now")[0].body, "{}");
    backend->script("POST", "/memory/run-now",
                    {ScriptedAnswer::json(200, R"({"memory_proposals_added":2,"skill_candidates_added":1,"errors":["model timed out"]})")});
    EXPECT_EQ(run(runMemoryIntelligenceNow(client())).value(), (MemoryRunNowDTO{2, 1, {"model timed out"}}));

    backend->script("GET", "/memory/reconciliation/session/status",
                    {ScriptedAnswer::json(200, R"({"active":false,"pending_count":0,"action_count":0})")});
    const auto idle = run(getReconciliationStatus(client())).value();
    EXPECT_FALSE(idle.active);
    EXPECT_EQ(idle.sessionId, std::nullopt);
    EXPECT_EQ(idle.status, std::nullopt);
    backend->script("GET", "/memory/reconciliation/session/status",
                    {ScriptedAnswer::json(200, R"({"active":true,"session_id":"r1","status":"reviewing","pending_count":3,"action_count":1})")});
    EXPECT_EQ(run(getReconciliationStatus(client())).value(), (ReconciliationStatusDTO{true, "r1", "reviewing", 3, 1}));
}

} // namespace
} // namespace nuvlo
