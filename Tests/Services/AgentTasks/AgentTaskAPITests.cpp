// Submitting, reading and cancelling agent tasks against the stand-in backend.
#include <gtest/gtest.h>

#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/Coding.h"
#include "Services/AgentTasks/AgentTaskAPI.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProcess = "/api/v1/agent-tasks/process";

const std::string kDetail = R"({"id":"t1","original_prompt":"Sort","transcribed_prompt":"Sort","timestamp":"2024-05-01T10:00:00Z",
    "status":"completed","files":[{"name":"a.txt","path":"/tmp/a.txt"}],"follow_ups":[{"id":"t2","original_prompt":"More",
    "timestamp":"2024-05-01T10:05:00.250+02:00","status":"failed","result_message":"No","files":[],"chain_sequence_number":1}]})";

AgentTaskSubmission submission(std::string text, std::optional<std::string> agentTaskId = std::nullopt)
{
    AgentTaskSubmission made;
    made.agentTask = std::move(text);
    made.agentTaskId = std::move(agentTaskId);
    return made;
}

class AgentTaskAPITests : public SettingsAPITest {
protected:
    AgentTaskAPITests() { markBackendAvailable(); }
};

TEST_F(AgentTaskAPITests, StreamedAnswerHandsOverItsDecodableLinesThenTheFixedRecord)
{
    backend->script("POST", kProcess,
                    {ScriptedAnswer::inPieces({R"({"stage":"planning","activities":["a"]})" "\n",
                                               "{not json\n\n",
                                               R"({"summary_partial":"Do","complete":true})" "\n"},
                                              1s, "application/x-ndjson; charset=utf-8")});
    std::vector<AgentTaskStreamingChunk> chunks;
    const auto response =
        run(processAgentTask(client(), submission("Sort my files", "t-7"), [&chunks](const AgentTaskStreamingChunk& chunk) { chunks.push_back(chunk); }))
            .value();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].stage, "planning");
    EXPECT_EQ(chunks[0].activities, std::vector<std::string>{"a"});
    EXPECT_EQ(chunks[1].summary_partial, "Do");
    EXPECT_EQ(chunks[1].complete, true);
    EXPECT_EQ(response, (AgentTaskResponse{true, "streaming", 1.0, "Response streamed successfully",
                                           "Task processed with streaming", 0, "t-7", std::nullopt, std::nullopt}));

    // Without a callback and without a task id.
    EXPECT_EQ(run(processAgentTask(client(), submission("Again"))).value().agentTaskId, "");
    EXPECT_EQ(devLogLines(), (std::vector<std::string>(2, "[INFO] 📤 POST request to process agentTask: /api/v1/agent-tasks/process")));
}

TEST_F(AgentTaskAPITests, SubmissionBodyNamesWhatWasGiven)
{
    backend->script("POST", kProcess, {ScriptedAnswer::inPieces({"\n"}, 0s)});
    auto emptyIds = submission("A", "");
    emptyIds.modelId = "";
    run(processAgentTask(client(), emptyIds)).value();
    run(processAgentTask(client(), {"B", "yes", "t2", "t0", "t1", "mlx/m"})).value();
    const auto sent = requestsTo(kProcess);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[0].body), json::parse(R"({"agent_task":"A","agent_task_id":""})"));
    EXPECT_EQ(json::parse(sent[1].body), json::parse(R"({"agent_task":"B","clarification_agent_task":"yes","agent_task_id":"t2",
                                                         "root_task_id":"t0","previous_task_id":"t1","model_id":"mlx/m"})"));
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].headers.get("X-Nuvlo-Token"), hostToken);
}

// The time-out is between reads: an answer that keeps coming is never cut off.
TEST_F(AgentTaskAPITests, LongStreamedAnswerCompletes)
{
    std::vector<std::string> pieces(13, "{\"stage\":\"working\"}\n");
    backend->script("POST", kProcess, {ScriptedAnswer::inPieces(pieces, 10s)});
    int count = 0;
    const auto begin = env.clock().now();
    run(processAgentTask(client(), submission("Long"), [&count](const AgentTaskStreamingChunk&) { ++count; })).value();
    EXPECT_EQ(count, 13);
    EXPECT_GE(env.clock().now() - begin, 120s);
}

TEST_F(AgentTaskAPITests, PlainAnswersAreOneRecordAndOnlyStatus200Counts)
{
    const std::string record = R"({"success":true,"operation":"run","confidence":0.5,"reasoning":"r","message":"m",
                                   "processing_time":1.25,"agent_task_id":"t9","data":"d"})";
    backend->script("POST", kProcess,
                    {ScriptedAnswer::json(200, record), ScriptedAnswer::json(201, record),
                     ScriptedAnswer::json(200, R"({"success":true})"), ScriptedAnswer::json(500, "{}")});
    const auto decoded = run(processAgentTask(client(), submission("A"))).value();
    EXPECT_EQ(decoded.agentTaskId, "t9");
    EXPECT_EQ(decoded.processingTime, 1.25);
    EXPECT_EQ(decoded.data, "d");
    EXPECT_EQ(decoded.error, std::nullopt);
    EXPECT_EQ(failure(run(processAgentTask(client(), submission("A")))), "The Nuvlo backend returned an error (HTTP 201).");
    const auto undecodable = run(processAgentTask(client(), submission("A"))).failureAs<json::DecodingError>();
    ASSERT_TRUE(undecodable);
    EXPECT_EQ(undecodable->path().toString(), "operation");
    EXPECT_EQ(failure(run(processAgentTask(client(), submission("A")))), "The Nuvlo backend returned an error (HTTP 500).");
}

TEST_F(AgentTaskAPITests, DetailReadsItsChainAndItsOwnDateForm)
{
    backend->script("GET", "/api/v1/agent-tasks/t1", {ScriptedAnswer::json(200, kDetail)});
    const auto detail = run(getAgentTask(client(), "t1")).value();
    EXPECT_EQ(detail.files.size(), 1u);
    ASSERT_EQ(detail.followUps.size(), 1u);
    EXPECT_EQ(detail.followUps[0].status, "failed");
    EXPECT_EQ(detail.followUps[0].resultMessage, "No");
    EXPECT_EQ(detail.timestamp.date, json::Date(std::chrono::sys_days(std::chrono::May / 1 / 2024) + 10h));
    EXPECT_EQ(detail.followUps[0].timestamp.date,
              json::Date(std::chrono::sys_days(std::chrono::May / 1 / 2024) + 8h + 5min + 250ms));

    struct Case {
        std::string timestamp;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {R"("2024-05-01T10:00:00.123Z")", ""},
        {R"("2024-05-01 10:00:00")", "timestamp: Cannot decode date: 2024-05-01 10:00:00"},
        {R"("2024-05-01T10:00:00")", "timestamp: Cannot decode date: 2024-05-01T10:00:00"},
        {"1714557600", "typeMismatch"},
    };
    for (const auto& c : cases) {
        backend->script("GET", "/api/v1/agent-tasks/t1",
                        {ScriptedAnswer::json(200, replaced(kDetail, R"("2024-05-01T10:00:00Z")", c.timestamp))});
        const auto task = run(getAgentTask(client(), "t1"));
        const auto error = task.failureAs<json::DecodingError>();
        if (c.failure.empty()) {
            EXPECT_FALSE(task.failed()) << c.timestamp;
        } else if (c.failure == "typeMismatch") {
            ASSERT_TRUE(error) << c.timestamp;
            EXPECT_EQ(error->kind(), json::DecodingError::Kind::typeMismatch);
        } else {
            EXPECT_EQ(failure(task), c.failure);
        }
    }
}

TEST_F(AgentTaskAPITests, DetailWithoutFollowUpsFailsNamingTheKey)
{
    backend->script("GET", "/api/v1/agent-tasks/t1",
                    {ScriptedAnswer::json(200, replaced(kDetail, R"(,"follow_ups":[{)", R"(,"x":[{)")),
                     ScriptedAnswer::json(200, R"({"id":"t1","original_prompt":"","transcribed_prompt":"",
                         "timestamp":"2024-05-01T10:00:00Z","status":"queued","files":[],"follow_ups":[]})"),
                     ScriptedAnswer::json(404, "{}")});
    const auto error = run(getAgentTask(client(), "t1")).failureAs<json::DecodingError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path().toString(), "follow_ups");
    EXPECT_TRUE(run(getAgentTask(client(), "t1")).value().followUps.empty());
    EXPECT_EQ(failure(run(getAgentTask(client(), "t1"))), "The Nuvlo backend returned an error (HTTP 404).");
}

TEST_F(AgentTaskAPITests, CancelSendsItsReasonAndLogsEachFailure)
{
    constexpr const char* path = "/api/v1/agent-tasks/sessions/t1/cancel";
    backend->script("POST", path,
                    {ScriptedAnswer::json(200, R"({"success":true,"message":"ok","finalized_via_agent":false,"agent_task_id":"t1"})"),
                     ScriptedAnswer::json(200, R"({"success":true,"message":"ok","agent_task_id":"t1"})"),
                     ScriptedAnswer::json(409, R"({"detail":"already done"})")});
    EXPECT_EQ(run(cancelAgentTaskSession(client(), "t1")).value(), (AgentTaskCancelResponse{true, "ok", false, "t1"}));
    EXPECT_TRUE(run(cancelAgentTaskSession(client(), "t1", "")).failureAs<json::DecodingError>());
    EXPECT_EQ(failure(run(cancelAgentTaskSession(client(), "t1", "Closed"))), "The Nuvlo backend returned an error (HTTP 409).");
    const auto sent = requestsTo(path);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].body, R"({"reason":"User requested cancellation"})");
    EXPECT_EQ(sent[1].body, R"({"reason":""})");
    EXPECT_EQ(sent[2].body, R"({"reason":"Closed"})");
    EXPECT_EQ(devLogLines(), (std::vector<std::string>{
                                 "[ERROR] Failed to cancel AgentTask through REST: finalizedViaAgent: No value associated with this key.",
                                 "[ERROR] Failed to cancel AgentTask through REST: The Nuvlo backend returned an error (HTTP 409)."}));
}

} // namespace
} // namespace nuvlo::testing
