// The cloud-transcription pane played as its page against scripted backend routes: the state
// relayed untouched, requests one at a time in the order asked, checks by their "ok", and
// malformed requests never reaching the backend.
#include "SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view cloudBridge = "nuvloCloudTranscriptionBridge";
constexpr std::string_view cloudPage = "nuvloCloudTranscription";
constexpr const char* cloudState = R"({"enabled":false,"provider":"deepgram","providers":{"deepgram":{"has_key":true}},"x":[1,2.5]})";

boost::json::object parsedCloudObject(std::string_view text) { return json::parse(text).as_object(); }

class CloudTranscriptionPane : public SettingsShellTest {
protected:
    CloudTranscriptionPane()
    {
        backend->script("GET", "/meetings/cloud-transcription", {ScriptedAnswer::json(200, cloudState)});
        shell().show();
        drive();
    }

    void send(boost::json::object body) { post(cloudBridge, std::move(body)); }

    std::vector<boost::json::object> answer(boost::json::object body)
    {
        send(std::move(body));
        drive();
        return takeEvents(cloudPage);
    }

    static boost::json::object result(const std::string& requestId, const std::string& status,
                                      std::optional<std::string> message = std::nullopt)
    {
        boost::json::object event{{"type", "intentResult"}, {"requestId", requestId}, {"status", status}};
        if (message)
            event["message"] = *message;
        return event;
    }

    static boost::json::object state() { return {{"type", "state"}, {"state", parsedCloudObject(cloudState)}}; }

    std::size_t cloudRequests() const
    {
        std::size_t count = 0;
        for (const auto& recorded : backend->requests())
            count += recorded.path.starts_with("/meetings/cloud-transcription") ? 1 : 0;
        return count;
    }
};

TEST_F(CloudTranscriptionPane, ReadyRelaysTheBackendsStateUnchanged)
{
    ready(cloudBridge);
    drive();
    EXPECT_EQ(takeEvents(cloudPage), (std::vector<boost::json::object>{state()}));
}

TEST_F(CloudTranscriptionPane, ABackendThatIsDownIsALoadError)
{
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    run(client().updatePortAndCheckStatus());
    ready(cloudBridge);
    drive();
    EXPECT_EQ(takeEvents(cloudPage), (std::vector<boost::json::object>{parsedCloudObject(
                                         R"({"type":"loadError","message":"Nuvlo is not running yet. Try again in a moment."})")}));
}

TEST_F(CloudTranscriptionPane, KeySavesLeaveOneAfterTheOtherAndEachAnswersStateThenSuccess)
{
    backend->script("PUT", "/meetings/cloud-transcription/keys/deepgram", {ScriptedAnswer::json(200, cloudState).after(5s)});
    send({{"type", "requestSaveKey"}, {"requestId", "k1"}, {"provider", "deepgram"}, {"key", "dg-secret-1"}});
    send({{"type", "requestSaveKey"}, {"requestId", "k2"}, {"provider", "deepgram"}, {"key", "dg-secret-2"}});
    env.fastForwardBy(4s);
    ASSERT_EQ(requestsTo("/meetings/cloud-transcription/keys/deepgram").size(), 1u);
    env.fastForwardBy(2s);
    const auto sent = requestsTo("/meetings/cloud-transcription/keys/deepgram");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(json::parse(sent[0].body), json::parse(R"({"api_key":"dg-secret-1"})"));
    EXPECT_EQ(json::parse(sent[1].body), json::parse(R"({"api_key":"dg-secret-2"})"));
    env.fastForwardBy(6s);
    const auto events = takeEvents(cloudPage);
    EXPECT_EQ(events, (std::vector<boost::json::object>{state(), result("k1", "success"), state(), result("k2", "success")}));
    for (const auto& line : logLines())
        EXPECT_EQ(line.find("dg-secret"), std::string::npos) << line;
}

TEST_F(CloudTranscriptionPane, AHungRequestHoldsTheChainUntilItTimesOut)
{
    backend->script("PUT", "/meetings/cloud-transcription/settings", {ScriptedAnswer::hanging()});
    backend->script("DELETE", "/meetings/cloud-transcription/keys/assemblyai", {ScriptedAnswer::json(200, cloudState)});
    send({{"type", "requestUpdateSettings"}, {"requestId", "u1"}, {"patch", boost::json::object{}}});
    send({{"type", "requestRemoveKey"}, {"requestId", "d1"}, {"provider", "assemblyai"}});
    env.fastForwardBy(29s);
    EXPECT_TRUE(requestsTo("/meetings/cloud-transcription/keys/assemblyai").empty());
    EXPECT_EQ(json::parse(requestsTo("/meetings/cloud-transcription/settings").at(0).body), boost::json::object{});
    env.fastForwardBy(2s);
    drive();
    ASSERT_EQ(requestsTo("/meetings/cloud-transcription/keys/assemblyai").size(), 1u);
    const auto events = takeEvents(cloudPage);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].at("requestId"), "u1");
    EXPECT_EQ(events[0].at("status"), "error");
    EXPECT_EQ(events[1], state());
    EXPECT_EQ(events[2], result("d1", "success"));
}

TEST_F(CloudTranscriptionPane, AFailedUpdateAnswersItsMessageAndTheNextStillRuns)
{
    backend->script("PUT", "/meetings/cloud-transcription/settings",
                    {ScriptedAnswer::json(422, "{}"), ScriptedAnswer::json(200, cloudState)});
    send({{"type", "requestUpdateSettings"}, {"requestId", "u1"}, {"patch", parsedCloudObject(R"({"connection":"nuvlo_account"})")}});
    send({{"type", "requestUpdateSettings"},
          {"requestId", "u2"},
          {"patch", parsedCloudObject(R"({"enabled":true,"provider":"assemblyai","acknowledge_disclosure":true})")}});
    drive();
    EXPECT_EQ(takeEvents(cloudPage),
              (std::vector<boost::json::object>{result("u1", "error", "Nuvlo did not accept that value. Check it and try again."),
                                                state(), result("u2", "success")}));
    const auto sent = requestsTo("/meetings/cloud-transcription/settings");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[1].body), json::parse(R"({"enabled":true,"provider":"assemblyai","acknowledge_disclosure":true})"));
}

TEST_F(CloudTranscriptionPane, AChecksResultFollowsOnlyABooleanOkAndSendsNoState)
{
    struct Case {
        const char* answer;
        boost::json::object expected;
    };
    const std::vector<Case> cases = {
        {R"({"ok":true})", result("c1", "success")},
        {R"({"ok":"true"})", result("c1", "error")},
        {R"({"ok":false,"message":"Bad key"})", result("c1", "error", "Bad key")},
        {R"({"ok":true,"message":"Fine"})", result("c1", "success", "Fine")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        backend->script("POST", "/meetings/cloud-transcription/check", {ScriptedAnswer::json(200, c.answer)});
        EXPECT_EQ(answer({{"type", "requestCheck"}, {"requestId", "c1"}, {"provider", "deepgram"}}),
                  (std::vector<boost::json::object>{c.expected}));
        EXPECT_EQ(json::parse(requestsTo("/meetings/cloud-transcription/check").back().body),
                  json::parse(R"({"provider":"deepgram"})"));
    }
}

TEST_F(CloudTranscriptionPane, MalformedRequestsSendNothingAndGetNoAnswer)
{
    const auto before = cloudRequests();
    const std::vector<const char*> malformed = {
        R"({"type":"requestUpdateSettings","requestId":"u1","patch":{"enabled":true,"x":1}})",
        R"({"type":"requestUpdateSettings","requestId":"u1","patch":{"enabled":"true"}})",
        R"({"type":"requestUpdateSettings","requestId":"u1","patch":{"connection":"borrowed"}})",
        R"({"type":"requestUpdateSettings","requestId":"u1","patch":[]})",
        R"({"type":"requestSaveKey","requestId":"k1","provider":"assemblyai"})",
        R"({"type":"requestSaveKey","requestId":"k1","provider":"openai","key":"k"})",
        R"({"type":"requestRemoveKey","requestId":"d1","provider":"Deepgram"})",
        R"({"type":"requestCheck","provider":"deepgram"})",
        R"({"type":"requestChek","requestId":"c1","provider":"deepgram"})",
    };
    for (const auto* body : malformed)
        send(parsedCloudObject(body));
    drive();
    EXPECT_TRUE(takeEvents(cloudPage).empty());
    EXPECT_EQ(cloudRequests(), before);
}

} // namespace
} // namespace nuvlo::testing
