// Output-history records, and rehydrating a stored output against the stand-in backend.
#include <gtest/gtest.h>

#include "Models/AssistantOutputHistoryDetail.h"
#include "Models/AssistantOutputHistoryListItem.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/NetworkError.h"
#include "Services/AssistantOutputHistory/AssistantOutputHistoryAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using testing::ScriptedAnswer;

const std::string rehydrated = R"({"session_id":"as-9","assistant_output_id":42,"output_text":"Dear Bo,",
    "input_modality":"voice","refinement_count":2,"model_name":null})";

class AssistantOutputHistoryAPITests : public testing::BackendClientTest {
protected:
    AssistantOutputHistoryAPITests() { run(client().updatePortAndCheckStatus()); }
};

TEST_F(AssistantOutputHistoryAPITests, RehydrationPostsTheIdWithoutABody)
{
    backend->script("POST", "/assistant-sessions/rehydrate-from-history/42", {ScriptedAnswer::json(200, rehydrated)});
    const auto session = run(rehydrateAssistantSession(client(), 42)).value();
    EXPECT_EQ(session.sessionId, "as-9");
    EXPECT_EQ(session.assistantOutputId, 42);
    EXPECT_EQ(session.inputModality, "voice");
    EXPECT_EQ(session.modelName, std::nullopt);
    EXPECT_EQ(session.appName, std::nullopt);
    EXPECT_EQ(session.refinementCount, 2);
    const auto requests = requestsTo("/assistant-sessions/rehydrate-from-history/42");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(requests[0].headers.get("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].headers.get("X-Nuvlo-Token"), hostToken);
}

TEST_F(AssistantOutputHistoryAPITests, RehydrationFailuresInTheirOrder)
{
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"not found", ScriptedAnswer::json(404, R"({"detail":"Output 7 is gone"})"), "The Nuvlo backend returned an error (HTTP 404)."},
        {"no session id", ScriptedAnswer::json(200, R"({"assistant_output_id":7,"output_text":"x","refinement_count":0})"), "session_id"},
        {"no refinement count", ScriptedAnswer::json(200, R"({"session_id":"s","assistant_output_id":7,"output_text":"x"})"),
         "refinement_count"},
        {"not HTTP", ScriptedAnswer::garbageBytes("SSH-2.0\r\n\r\n"), "The Nuvlo backend returned a response that could not be understood."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->script("POST", "/assistant-sessions/rehydrate-from-history/7", {c.answer});
        const auto message = failure(run(rehydrateAssistantSession(client(), 7)));
        EXPECT_NE(message.find(c.failure), std::string::npos) << message;
    }
    backend->script("POST", "/assistant-sessions/rehydrate-from-history/7", {ScriptedAnswer::dropped()});
    EXPECT_TRUE(run(rehydrateAssistantSession(client(), 7)).failureAs<net::NetworkError>());
}

TEST_F(AssistantOutputHistoryAPITests, RehydrationWhileTheBackendIsMarkedDownSendsNothing)
{
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    run(client().updatePortAndCheckStatus());
    backend->script("POST", "/assistant-sessions/rehydrate-from-history/42", {ScriptedAnswer::json(200, rehydrated)});
    const auto before = env.clock().now();
    EXPECT_EQ(run(rehydrateAssistantSession(client(), 42)).failureAs<APIError>().value().kind(),
              APIError::Kind::backendNotAvailable);
    EXPECT_EQ(env.clock().now(), before);
    EXPECT_TRUE(requestsTo("/assistant-sessions/rehydrate-from-history/42").empty());
}

TEST(AssistantOutputHistoryRecordTests, DetailNeedsItsRefinementsAndInsertionFlag)
{
    const std::string detail = R"({"id":7,"output_type":"assistant_session","output_text":"Dear Bo,","timestamp":"2026-01-02 10:00",
        "status":"completed","refinement_count":1,"refinements":[{"instruction":"shorter","output":"Bo,","timestamp":"t"}],
        "was_inserted":false,"processing_time_ms":null,"user_rating":4,"window_title":"Reply"})";
    const auto decoded = json::decodeJSON<AssistantOutputHistoryDetail>(detail);
    ASSERT_EQ(decoded.refinements.size(), 1u);
    EXPECT_EQ(decoded.refinements[0].instruction, "shorter");
    EXPECT_EQ(decoded.processingTimeMs, std::nullopt);
    EXPECT_EQ(decoded.userRating, 4);
    EXPECT_EQ(decoded.windowTitle, "Reply");
    EXPECT_EQ(json::decodeJSON<AssistantOutputHistoryDetail>(json::encodeJSON(decoded)), decoded);

    auto without = [&](std::string key) {
        auto object = json::parse(detail).as_object();
        object.erase(key);
        return json::write(object);
    };
    for (const auto& key : {"refinements", "was_inserted", "refinement_count", "id"}) {
        try {
            json::decodeJSON<AssistantOutputHistoryDetail>(without(key));
            ADD_FAILURE() << key << " is required";
        } catch (const json::DecodingError& error) {
            EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
        }
    }
    auto empty = json::parse(detail).as_object();
    empty["refinements"] = boost::json::array();
    EXPECT_TRUE(json::decode<AssistantOutputHistoryDetail>(empty).refinements.empty());

    const auto item = json::decodeJSON<AssistantOutputHistoryListItem>(
        R"({"id":3,"output_type":"rewrite","title":"Mail","output_preview":"Dear","timestamp":"t","status":"completed","refinement_count":0})");
    EXPECT_EQ(item.inputModality, std::nullopt);
    EXPECT_EQ(json::encode(item).as_object().contains("app_name"), false);
}

} // namespace
} // namespace nuvlo
