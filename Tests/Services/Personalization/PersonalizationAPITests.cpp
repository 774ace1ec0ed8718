// The profile, writing samples and styles against the stand-in backend.
#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Platform/Network/NetworkError.h"
#include "Services/Personalization/PersonalizationAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

const std::string style = R"({"id":"st1","user_id":"u1","context_type":"document","style_attributes":{
    "formality_level":0.7,"avg_sentence_length":14.5,"greeting_patterns":[],"closing_patterns":["Best"],
    "common_phrases":[],"vocabulary_complexity":"moderate","uses_contractions":true,"uses_emojis":false,
    "paragraph_structure":"short","tone_markers":["warm"]},"confidence":0.8,"sample_count":12,
    "created_at":"2026-01-05T10:00:00Z","updated_at":"2026-01-06T10:00:00.123456"})";

class PersonalizationAPITests : public testing::BackendClientTest {
protected:
    PersonalizationAPITests() { run(client().updatePortAndCheckStatus()); }

    static boost::json::value bodyOf(const testing::RecordedRequest& request) { return json::parse(request.body); }

    testing::RecordedRequest onlyRequestTo(const std::string& path) const
    {
        const auto requests = requestsTo(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? testing::RecordedRequest{} : requests.back();
    }
};

TEST_F(PersonalizationAPITests, ProfileIsFoundBareOrInItsEnvelope)
{
    struct Case {
        std::string name;
        std::string body;
        std::string id;
        std::optional<std::string> fullName;
    };
    const std::vector<Case> cases = {
        {"bare with a name", R"({"id":"outer","full_name":"Ada","profile":{"id":"inner","full_name":"Bea"}})", "outer", "Ada"},
        {"nested under profile", R"({"id":"outer","profile":{"id":"inner","full_name":"Bea","email":"b@x"}})", "inner", "Bea"},
        {"empty name counts", R"({"id":"outer","full_name":"","profile":{"id":"inner","full_name":"Bea"}})", "outer", ""},
        {"data before user", R"({"id":"outer","user":{"id":"u","full_name":"U"},"data":{"id":"d","full_name":"D"}})", "d", "D"},
        {"settings", R"({"id":"outer","status":"ok","settings":{"id":"s","industry":"Law"}})", "s", std::nullopt},
        {"nested without id", R"({"id":"outer","profile":{"full_name":"Bea"}})", "outer", std::nullopt},
        {"only an id", R"({"id":"default"})", "default", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->script("GET", "/user/profile", {ScriptedAnswer::json(200, c.body)});
        const auto profile = run(getUserProfile(client())).value();
        EXPECT_EQ(profile.id, c.id);
        EXPECT_EQ(profile.full_name, c.fullName);
    }
    backend->script("GET", "/user/profile", {ScriptedAnswer::json(200, R"({"profile":{"id":"inner","full_name":"Bea"}})")});
    auto unwrapped = run(getUserProfile(client()));
    const auto error = unwrapped.failureAs<json::DecodingError>();
    ASSERT_TRUE(error) << failure(unwrapped);
    EXPECT_NE(std::string(error->what()).find("id"), std::string::npos) << error->what();
}

TEST_F(PersonalizationAPITests, SavedProfileSendsOnlyItsValues)
{
    backend->script("POST", "/user/profile",
                    {ScriptedAnswer::json(200, R"({"id":"p1","full_name":"Ada","default_tone":"warm","profile_version":2,
                                                   "updated_at":"2026-02-01T08:00:00Z"})")});
    UserProfileCreate create;
    create.full_name = "Ada";
    create.default_tone = "warm";
    const auto saved = run(saveUserProfile(client(), create)).value();
    EXPECT_EQ(saved.id, "p1");
    EXPECT_EQ(saved.default_tone, ToneType::warm);
    EXPECT_EQ(saved.profile_version, 2);
    const auto request = onlyRequestTo("/user/profile");
    EXPECT_EQ(bodyOf(request), json::parse(R"({"full_name":"Ada","default_tone":"warm"})"));
    EXPECT_EQ(request.headers.get("Content-Type"), "application/json");

    backend->script("POST", "/user/profile", {ScriptedAnswer::json(422, R"({"detail":"email is not valid"})")});
    EXPECT_EQ(failure(run(saveUserProfile(client(), create))), "The Nuvlo backend returned an error (HTTP 422).");
    backend->script("POST", "/user/profile", {ScriptedAnswer::json(200, R"({"full_name":"Ada"})")});
    EXPECT_TRUE(run(saveUserProfile(client(), create)).failureAs<json::DecodingError>());
}

TEST_F(PersonalizationAPITests, SampleListQueriesLimitOffsetThenContext)
{
    backend->script("GET", "/user/writing-samples",
                    {ScriptedAnswer::json(200, R"({"samples":[{"id":"s1","user_id":"u1","source_type":"manual_entry",
        "context_type":"email_reply","content":"Hi","content_hash":"h","was_edited":false,"created_at":"2026-01-01T00:00:00Z"}],
        "total":1,"limit":100,"offset":0})")});
    const auto page = run(listWritingSamples(client(), std::nullopt, 100, 0)).value();
    ASSERT_EQ(page.samples.size(), 1u);
    EXPECT_EQ(page.samples[0].content, "Hi");
    EXPECT_EQ(page.total, 1);
    run(listWritingSamples(client(), "email_reply", 100, 0)).value();
    run(listWritingSamples(client(), "a&b=c d", 20, 40)).value();
    const auto requests = requestsTo("/user/writing-samples");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/user/writing-samples?limit=100&offset=0");
    EXPECT_EQ(requests[1].target, "/user/writing-samples?limit=100&offset=0&context_type=email_reply");
    EXPECT_EQ(requests[2].target, "/user/writing-samples?limit=20&offset=40&context_type=a%26b%3Dc%20d");
}

TEST_F(PersonalizationAPITests, SampleBodiesOnAddAndUpdate)
{
    backend->script("POST", "/user/writing-samples", {ScriptedAnswer::text(201, "created")});
    backend->script("PATCH", "/user/writing-samples/s%2F1", {ScriptedAnswer::text(200, "not json")});
    run(addWritingSample(client(), "Dear Bo", "email_reply", std::nullopt)).value();
    run(addWritingSample(client(), "Dear Bo", "email_reply", "Bo")).value();
    run(updateWritingSample(client(), "s/1", "Dear Bo,", "email_compose", std::nullopt)).value();
    run(updateWritingSample(client(), "s/1", "Dear Bo,", "email_compose", "Bo")).value();

    const auto adds = requestsTo("/user/writing-samples");
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(bodyOf(adds[0]), json::parse(R"({"content":"Dear Bo","context_type":"email_reply","source_type":"manual_entry"})"));
    EXPECT_EQ(bodyOf(adds[1]),
              json::parse(R"({"content":"Dear Bo","context_type":"email_reply","source_type":"manual_entry","recipient":"Bo"})"));
    const auto updates = requestsTo("/user/writing-samples/s%2F1");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].method, "PATCH");
    EXPECT_EQ(bodyOf(updates[0]), json::parse(R"({"content":"Dear Bo,","context_type":"email_compose","recipient":null})"));
    EXPECT_EQ(bodyOf(updates[1]), json::parse(R"({"content":"Dear Bo,","context_type":"email_compose","recipient":"Bo"})"));
}

TEST_F(PersonalizationAPITests, DeletingOneSampleAddressesItAsOneSegment)
{
    backend->script("DELETE", "/user/writing-samples/s1", {ScriptedAnswer::json(200, "{}")});
    run(deleteWritingSample(client(), "s1")).value();
    EXPECT_EQ(onlyRequestTo("/user/writing-samples/s1").method, "DELETE");
    const auto sent = backend->requestCount();
    for (const auto& id : {"", ".", ".."})
        EXPECT_EQ(run(deleteWritingSample(client(), id)).failureAs<APIError>().value().kind(), APIError::Kind::invalidURL);
    EXPECT_EQ(backend->requestCount(), sent);
}

TEST_F(PersonalizationAPITests, DeletingAllSamplesCountsOnlyASuccessfulAnswer)
{
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"deleted", ScriptedAnswer::json(200, R"({"success":true,"count":3,"message":"Deleted 3"})"), "3"},
        {"no message", ScriptedAnswer::json(200, R"({"success":true,"count":3})"), "message"},
        {"error with the keys", ScriptedAnswer::json(500, R"({"success":false,"count":0,"message":"db locked"})"),
         "The Nuvlo backend returned an error (HTTP 500)."},
        {"not found", ScriptedAnswer::json(404, R"({"detail":"none"})"), "The Nuvlo backend returned an error (HTTP 404)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->script("DELETE", "/user/writing-samples", {c.answer});
        auto task = run(deleteAllWritingSamples(client(), "document"));
        const auto outcome = task.failed() ? failure(task) : std::to_string(task.value());
        EXPECT_NE(outcome.find(c.outcome), std::string::npos) << outcome;
    }
    const auto requests = requestsTo("/user/writing-samples");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "DELETE");
    EXPECT_EQ(requests[0].target, "/user/writing-samples?context_type=document");
    EXPECT_EQ(requests[0].headers.get("Content-Type"), "application/json");
    EXPECT_TRUE(requests[0].body.empty());
    backend->script("DELETE", "/user/writing-samples", {ScriptedAnswer::json(200, R"({"success":true,"count":0,"message":""})")});
    EXPECT_EQ(run(deleteAllWritingSamples(client(), std::nullopt)).value(), 0);
    EXPECT_EQ(requestsTo("/user/writing-samples").back().target, "/user/writing-samples");
    // A context type stays one query value.
    run(deleteAllWritingSamples(client(), "a&b=c#d")).value();
    EXPECT_EQ(requestsTo("/user/writing-samples").back().target, "/user/writing-samples?context_type=a%26b%3Dc%23d");
}

TEST_F(PersonalizationAPITests, DeletingAllSamplesWithTheBackendDownFailsAtOnce)
{
    backend.reset();
    const auto before = env.clock().now();
    auto task = run(deleteAllWritingSamples(client(), "document"));
    const auto error = task.failureAs<net::NetworkError>();
    ASSERT_TRUE(error) << failure(task);
    EXPECT_EQ(error->kind(), net::NetworkFailure::refused);
    // No wait for the backend: the refused connection only, with the clock unmoved.
    EXPECT_EQ(env.clock().now(), before);
}

TEST_F(PersonalizationAPITests, StyleIsReadAndAnalysed)
{
    backend->script("GET", "/user/style/document", {ScriptedAnswer::json(200, style)});
    const auto read = run(getCommunicationStyle(client(), "document")).value();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sample_count, 12);
    EXPECT_EQ(read->style_attributes.closing_patterns, std::vector<std::string>{"Best"});

    backend->script("GET", "/user/style/social_media", {ScriptedAnswer::json(404, R"({"detail":"No style"})")});
    EXPECT_EQ(run(getCommunicationStyle(client(), "social_media")).value(), std::nullopt);
    backend->script("GET", "/user/style/email_reply", {ScriptedAnswer::json(500, "{}")});
    EXPECT_EQ(failure(run(getCommunicationStyle(client(), "email_reply"))), "The Nuvlo backend returned an error (HTTP 500).");

    // An analysis that says it failed still returns its profile.
    const auto analysis = R"({"success":false,"context_type":"document","message":"Few samples","profile":)" + style + "}";
    backend->script("POST", "/user/style/analyze/document", {ScriptedAnswer::json(200, analysis)});
    EXPECT_EQ(run(analyzeStyle(client(), "document", false)).value(), *read);
    EXPECT_EQ(run(analyzeStyle(client(), "document", true)).value(), *read);
    const auto analyses = requestsTo("/user/style/analyze/document");
    ASSERT_EQ(analyses.size(), 2u);
    EXPECT_EQ(analyses[0].target, "/user/style/analyze/document");
    EXPECT_EQ(analyses[1].target, "/user/style/analyze/document?force_reanalysis=true");
    EXPECT_EQ(analyses[1].body, "{}");
    EXPECT_EQ(analyses[1].headers.get("Content-Type"), "application/json");

    backend->script("POST", "/user/style/analyze/document", {ScriptedAnswer::json(200, R"({"success":true,"profile":)" + style + "}")});
    EXPECT_TRUE(run(analyzeStyle(client(), "document", true)).failureAs<json::DecodingError>());
}

TEST_F(PersonalizationAPITests, ContextTypesAndIdsInPathsStayOneSegment)
{
    backend->script("GET", "/user/style/mail%2F..%3Fx", {ScriptedAnswer::json(200, style)});
    backend->script("POST", "/user/style/analyze/mail%2F..%3Fx",
                    {ScriptedAnswer::json(200, R"({"success":true,"context_type":"x","message":"","profile":)" + style + "}")});
    EXPECT_TRUE(run(getCommunicationStyle(client(), "mail/..?x")).value());
    run(analyzeStyle(client(), "mail/..?x", true)).value();
    EXPECT_EQ(requestsTo("/user/style/analyze/mail%2F..%3Fx").back().target,
              "/user/style/analyze/mail%2F..%3Fx?force_reanalysis=true");

    const auto sent = backend->requestCount();
    for (const auto& identifier : {"", ".", ".."}) {
        SCOPED_TRACE(identifier);
        EXPECT_EQ(run(getCommunicationStyle(client(), identifier)).failureAs<APIError>().value().kind(), APIError::Kind::invalidURL);
        EXPECT_EQ(run(analyzeStyle(client(), identifier, false)).failureAs<APIError>().value().kind(), APIError::Kind::invalidURL);
        EXPECT_EQ(run(updateWritingSample(client(), identifier, "x", "document", std::nullopt)).failureAs<APIError>().value().kind(),
                  APIError::Kind::invalidURL);
    }
    EXPECT_EQ(backend->requestCount(), sent);
}

} // namespace
} // namespace nuvlo
