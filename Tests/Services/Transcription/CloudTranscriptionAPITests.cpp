// The cloud-transcription channel against the stand-in backend.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/JSON/JSONWriter.h"
#include "Services/Transcription/CloudTranscriptionAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

class CloudTranscriptionAPITests : public testing::BackendClientTest {
protected:
    CloudTranscriptionAPITests() { run(client().updatePortAndCheckStatus()); }

    void backendGoesDown()
    {
        backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
        run(client().updatePortAndCheckStatus());
        ASSERT_FALSE(client().isBackendAvailable());
    }

    CloudTranscriptionOutcome cloud(std::string method, std::string path, std::optional<boost::json::object> body = {})
    {
        return run(sendCloudTranscriptionRequest(client(), std::move(method), std::move(path), std::move(body))).value();
    }

    std::string cloudMessage(std::string method, std::string path, std::optional<boost::json::object> body = {})
    {
        const auto outcome = cloud(std::move(method), std::move(path), std::move(body));
        return outcome.isSuccess() ? "(success)" : outcome.message();
    }
};

TEST_F(CloudTranscriptionAPITests, CloudAnswersBecomeOutcomesMessageByMessage)
{
    struct Case {
        ScriptedAnswer answer;
        std::string message;
    };
    const std::string unreadable = "Nuvlo returned a response that could not be read.";
    const std::string notAccepted = "Nuvlo did not accept that value. Check it and try again.";
    const std::vector<Case> cases = {
        {ScriptedAnswer::json(200, ""), unreadable},
        {ScriptedAnswer::json(200, R"([{"provider":"x"}])"), unreadable},
        {ScriptedAnswer::json(200, "not json"), unreadable},
        {ScriptedAnswer::json(204, ""), unreadable},
        {ScriptedAnswer::json(422, R"({"detail":"API key is too short"})"), "API key is too short"},
        {ScriptedAnswer::json(422, R"({"detail":[{"loc":["body","provider"]}]})"), notAccepted},
        {ScriptedAnswer::json(422, R"({"detail":{"message":"x"}})"), notAccepted},
        {ScriptedAnswer::json(422, R"({"detail":""})"), notAccepted},
        {ScriptedAnswer::json(400, R"({"detail":"   "})"), "   "},
        {ScriptedAnswer::json(400, R"({"detail":" Provider unknown "})"), " Provider unknown "},
        {ScriptedAnswer::json(404, R"({"error":"missing"})"), "The cloud transcription request failed (status 404)."},
        {ScriptedAnswer::text(500, "Internal Server Error"), "The cloud transcription request failed (status 500)."},
        {ScriptedAnswer::garbageBytes("SSH-2.0\r\n\r\n"), unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        backend->script("GET", "/meetings/cloud-transcription", {c.answer});
        EXPECT_EQ(cloudMessage("GET", ""), c.message);
    }
    backend->script("GET", "/meetings/cloud-transcription", {ScriptedAnswer::dropped()});
    EXPECT_TRUE(cloudMessage("GET", "").starts_with("Could not reach Nuvlo: "));
}

TEST_F(CloudTranscriptionAPITests, CloudRequestsCarryTheirMethodPathAndBody)
{
    backend->script("GET", "/meetings/cloud-transcription", {ScriptedAnswer::json(200, R"({"providers":[],"active":null})")});
    backend->script("POST", "/meetings/cloud-transcription/check", {ScriptedAnswer::json(200, R"({"ok":true,"message":"Key works"})")});
    const auto state = cloud("GET", "");
    ASSERT_TRUE(state.isSuccess());
    EXPECT_EQ(json::write(state.object()), R"({"providers":[],"active":null})");
    const auto check = cloud("POST", "/check", boost::json::object{{"provider", "deep-gram"}});
    ASSERT_TRUE(check.isSuccess());
    EXPECT_EQ(check.object().at("message").as_string(), "Key works");

    const auto loads = requestsTo("/meetings/cloud-transcription");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].body.empty());
    EXPECT_FALSE(loads[0].headers.contains("Content-Type"));
    const auto checks = requestsTo("/meetings/cloud-transcription/check");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].body, R"({"provider":"deep-gram"})");
    EXPECT_EQ(checks[0].headers.get("Content-Type"), "application/json");
    EXPECT_EQ(checks[0].headers.get("X-Nuvlo-Token"), hostToken);
}

TEST_F(CloudTranscriptionAPITests, CloudAddressesOutsideTheResourceAreRefusedUnsent)
{
    backend->script("", "/meetings/cloud-transcription/providers/open_ai-2", {ScriptedAnswer::json(200, "{}")});
    for (const auto& method : {"GET", "PUT", "POST", "DELETE"})
        EXPECT_TRUE(cloud(method, "/providers/open_ai-2").isSuccess()) << method;
    const auto sent = backend->requestCount();

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"PATCH", "/providers"}, {"get", ""}, {"TRACE", ""}, {"GET ", ""}, {"", ""},
        {"GET", "/../../settings/general"}, {"GET", "/.."}, {"GET", "/check?provider=x"}, {"GET", "/check#x"},
        {"GET", "/"}, {"GET", "check"}, {"GET", "/a//b"}, {"GET", "/a/"}, {"GET", "/%2e%2e"}, {"GET", "/a b"},
        {"POST", "/check\r\nX-Injected: 1"},
    };
    for (const auto& [method, path] : refused)
        EXPECT_EQ(cloudMessage(method, path), "The cloud transcription address is not valid.") << method << " " << path;
    EXPECT_EQ(backend->requestCount(), sent);
}

TEST_F(CloudTranscriptionAPITests, CloudBodyThatCannotBeWrittenIsNotSent)
{
    const auto sent = backend->requestCount();
    EXPECT_EQ(cloudMessage("PUT", "", boost::json::object{{"threshold", std::nan("")}}), "The request could not be prepared.");
    EXPECT_EQ(backend->requestCount(), sent);
}

TEST_F(CloudTranscriptionAPITests, CloudWithTheBackendDownProbesOnceAndSaysSo)
{
    backendGoesDown();
    const auto probes = requestsTo("/health").size();
    const auto before = env.clock().now();
    EXPECT_EQ(cloudMessage("GET", ""), "Nuvlo is not running yet. Try again in a moment.");
    EXPECT_EQ(requestsTo("/health").size(), probes + 1);
    // No wait for the backend: the probe's own exchange only.
    EXPECT_LT(env.clock().now() - before, 5s);
    EXPECT_TRUE(requestsTo("/meetings/cloud-transcription").empty());

    // A probe that finds it up lets the request through.
    backend->script("GET", "/health", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/meetings/cloud-transcription", {ScriptedAnswer::json(200, "{}")});
    EXPECT_TRUE(cloud("GET", "").isSuccess());
}

} // namespace
} // namespace nuvlo
