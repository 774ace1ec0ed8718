// Transcription readiness and the history list against the stand-in backend.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/Transcription/TranscriptionAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

const std::string fullRecord = R"({"id":"t1","timestamp":"2026-03-01T10:00:00Z","transcription_text":"Hello there",
    "model_name":"whisper-base","audio_file_path":"/data/t1.wav","duration_seconds":12.5,"language":"en",
    "created_at":"2026-03-01T10:00:01Z","last_transcribed_at":"2026-03-02T09:00:00Z","app_name":"Mail",
    "window_title":"Reply","task_category":"email","was_edited":true,"edit_distance":3,"edited_text":"Hello, there",
    "confidence_score":0.93,"processing_time_ms":840,"user_rating":5,"user_feedback":"good","session_id":"s1",
    "related_activity_id":"a1","action_taken":"copied","status":"completed","error_message":null,"extra":1})";
const std::string bareRecord = R"({"id":"t2","timestamp":"2026-03-01T11:00:00Z","transcription_text":"",
    "model_name":"whisper-base","audio_file_path":"/data/t2.wav","language":"de","was_edited":false})";

class TranscriptionAPITests : public testing::BackendClientTest {
protected:
    TranscriptionAPITests() { run(client().updatePortAndCheckStatus()); }

    void backendGoesDown()
    {
        backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
        run(client().updatePortAndCheckStatus());
        ASSERT_FALSE(client().isBackendAvailable());
    }
};

TEST_F(TranscriptionAPITests, OnlyANotReadyAnswerWithAMessageBlocks)
{
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"message trimmed", ScriptedAnswer::json(200, R"({"ready":false,"message":"  Model is loading\n"})"), "Model is loading"},
        {"blank message", ScriptedAnswer::json(200, R"({"ready":false,"message":" \n\t\r\n "})"), std::nullopt},
        {"no message", ScriptedAnswer::json(200, R"({"ready":false})"), std::nullopt},
        {"ready", ScriptedAnswer::json(200, R"({"ready":true,"message":"All good"})"), std::nullopt},
        {"no ready", ScriptedAnswer::json(200, R"({"message":"Model is loading"})"), std::nullopt},
        {"not JSON", ScriptedAnswer::text(200, "busy"), std::nullopt},
        {"error status", ScriptedAnswer::json(503, R"({"ready":false,"message":"down"})"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->script("GET", "/transcription/readiness", {c.answer});
        EXPECT_EQ(run(transcriptionUnavailableMessage(client())).value(), c.message);
    }
}

TEST_F(TranscriptionAPITests, ReadinessWithTheBackendDownDoesNotBlockOnceTheWaitGivesUp)
{
    backendGoesDown();
    const auto before = env.clock().now();
    EXPECT_EQ(run(transcriptionUnavailableMessage(client())).value(), std::nullopt);
    EXPECT_GE(env.clock().now() - before, 5s);
    EXPECT_TRUE(requestsTo("/transcription/readiness").empty());
}

TEST_F(TranscriptionAPITests, HistoryAsksForTheLimitFirstAndDecodesEveryField)
{
    backend->script("GET", "/transcription/history",
                    {ScriptedAnswer::json(200, R"({"success":true,"transcriptions":[)" + fullRecord + "," + bareRecord + "]}")});
    const auto history = run(listTranscriptions(client(), 30, 100)).value();
    run(listTranscriptions(client(), std::nullopt, 50)).value();
    const auto requests = requestsTo("/transcription/history");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/transcription/history?limit=100&days=30");
    EXPECT_EQ(requests[1].target, "/transcription/history?limit=50");

    EXPECT_TRUE(history.success);
    EXPECT_EQ(history.error, std::nullopt);
    ASSERT_EQ(history.transcriptions.size(), 2u);
    const auto& full = history.transcriptions[0];
    EXPECT_EQ(full.transcriptionText, "Hello there");
    EXPECT_EQ(full.durationSeconds, 12.5);
    EXPECT_EQ(full.lastTranscribedAt, "2026-03-02T09:00:00Z");
    EXPECT_TRUE(full.wasEdited);
    EXPECT_EQ(full.editDistance, 3);
    EXPECT_EQ(full.confidenceScore, 0.93);
    EXPECT_EQ(full.processingTimeMs, 840);
    EXPECT_EQ(full.relatedActivityId, "a1");
    EXPECT_EQ(full.status, "completed");
    EXPECT_EQ(full.errorMessage, std::nullopt);
    const auto& bare = history.transcriptions[1];
    EXPECT_EQ(bare.language, "de");
    EXPECT_FALSE(bare.wasEdited);
    EXPECT_EQ(bare.durationSeconds, std::nullopt);
    EXPECT_EQ(bare.appName, std::nullopt);
    // Written back, absent fields stay absent.
    EXPECT_EQ(json::encode(bare), json::parse(bareRecord));
}

TEST_F(TranscriptionAPITests, HistoryFailsWholeOnABadRecord)
{
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        std::string failure;
    };
    auto withRecord = [](std::string record) {
        return ScriptedAnswer::json(200, R"({"success":true,"transcriptions":[)" + record + "]}");
    };
    std::string noWasEdited = bareRecord;
    noWasEdited.erase(noWasEdited.find(R"(,"was_edited":false)"), 19);
    std::string stringWasEdited = bareRecord;
    stringWasEdited.replace(stringWasEdited.find("false"), 5, "\"false\"");
    const std::vector<Case> cases = {
        {"was_edited missing", withRecord(noWasEdited), "transcriptions[0].was_edited"},
        {"was_edited a string", withRecord(stringWasEdited), "transcriptions[0].was_edited"},
        {"no transcriptions", ScriptedAnswer::json(200, R"({"success":false,"error":"db locked"})"), "transcriptions"},
        {"error status", ScriptedAnswer::json(500, "{}"), "The Nuvlo backend returned an error (HTTP 500)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->script("GET", "/transcription/history", {c.answer});
        const auto message = failure(run(listTranscriptions(client(), std::nullopt, 100)));
        EXPECT_NE(message.find(c.failure), std::string::npos) << message;
    }
    backend->script("GET", "/transcription/history", {ScriptedAnswer::json(200, R"({"success":true,"transcriptions":[]})")});
    EXPECT_TRUE(run(listTranscriptions(client(), 7, 10)).value().transcriptions.empty());
}

} // namespace
} // namespace nuvlo
