// To-do workers against the stand-in backend, and the body that promotes a meeting proposal.
#include <gtest/gtest.h>

#include "Models/PromoteMeetingProposalRequest.h"
#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/Coding.h"
#include "Services/Settings/SettingsAPITest.h"
#include "Services/Todos/TodoWorkerAPI.h"

namespace nuvlo::testing {
namespace {

constexpr const char* kWorkers = "/api/v1/todos/items/td1/workers";
const std::string kItem = R"({"id":"td1","status":"in_progress","revision":8,"worker_attempts":[{"agent_task_id":"t1","status":"running"}]})";

class TodoWorkerAPITests : public SettingsAPITest {
protected:
    TodoWorkerAPITests() { markBackendAvailable(); }
};

TEST_F(TodoWorkerAPITests, LaunchSendsTheRevisionAndReadsTheItem)
{
    backend->script("POST", kWorkers,
                    {ScriptedAnswer::json(200, R"({"item":)" + kItem + R"(,"agent_task_id":"t1"})"),
                     ScriptedAnswer::json(200, R"({"item":{"id":"td1","status":"open","revision":8},"agent_task_id":"t1"})"),
                     ScriptedAnswer::json(409, R"({"detail":"stale revision"})")});
    const auto launched = run(launchTodoWorker(client(), "td1", 7)).value();
    EXPECT_EQ(launched.agentTaskId, "t1");
    EXPECT_EQ(launched.item.revision, 8);
    ASSERT_EQ(launched.item.workerAttempts.size(), 1u);
    EXPECT_EQ(launched.item.workerAttempts[0].status, "running");
    const auto missing = run(launchTodoWorker(client(), "td1", 7)).failureAs<json::DecodingError>();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->path().toString(), "item.worker_attempts");
    EXPECT_EQ(failure(run(launchTodoWorker(client(), "td1", 8))), "The Nuvlo backend returned an error (HTTP 409).");
    const auto sent = requestsTo(kWorkers);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].body, R"({"expected_revision":7})");
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");
}

TEST_F(TodoWorkerAPITests, DetailReadsAnEmptyAttemptList)
{
    backend->script("GET", "/api/v1/todos/items/td1",
                    {ScriptedAnswer::json(200, R"({"id":"td1","status":"done","revision":2,"worker_attempts":[]})"),
                     ScriptedAnswer::json(304, "")});
    EXPECT_TRUE(run(getTodoItemDetail(client(), "td1")).value().workerAttempts.empty());
    EXPECT_EQ(failure(run(getTodoItemDetail(client(), "td1"))), "The Nuvlo backend returned an error (HTTP 304).");
}

TEST_F(TodoWorkerAPITests, PromoteBodyOmitsAnAbsentContext)
{
    PromoteMeetingProposalRequest request{"m1", "a.json", "p1", "Send notes", "Draft the notes", "It can write", std::nullopt};
    EXPECT_EQ(json::encodeJSON(request, KeyEncodingStrategy::convertToSnakeCase),
              R"({"meeting_id":"m1","filename":"a.json","proposal_id":"p1","source_task":"Send notes",)"
              R"("suggested_agent_task":"Draft the notes","why_nuvlo_can_help":"It can write"})");
    request.sourceContext = "From the call";
    const auto encoded = json::encodeJSON(request, KeyEncodingStrategy::convertToSnakeCase);
    EXPECT_EQ(json::parse(encoded).as_object().size(), 7u);
    EXPECT_EQ(json::decodeJSON<PromoteMeetingProposalRequest>(encoded), request);
}

} // namespace
} // namespace nuvlo::testing
