// The secrets of a provider's key record (cut short, so it does not parse), a device-flow answer,
// an OAuth callback URL and a sign-in body, as they pass the doors that echo them: event-socket
// frames and backend exchanges. None reaches the log front end, the system log or standard output.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Support/EventSocketTest.h"

namespace nuvlo::testing {
namespace {

class SecretsInLogs : public EventSocketTest {
protected:
    // Every line logged or printed so far, wherever it went.
    std::vector<std::string> everything() const
    {
        auto lines = logLines();
        for (const auto& entry : platform->systemLog->entries())
            lines.push_back(entry.message);
        for (const auto& entry : allLog())
            lines.push_back(entry.text);
        for (auto& line : printedLines())
            lines.push_back(std::move(line));
        return lines;
    }

    const std::vector<std::string> secrets = {"sk-live-K3Y", "dev-c0de-2", "c0de-3", "st4te-4", "pw-5"};
    const std::string keyRecord = R"({"type":"provider_key_store","value":"sk-live-K3Y")";
    const std::string deviceFlow = R"({"device_code":"dev-c0de-2","user_code":"WDJB-MJHT",)"
                                   R"("verification_uri":"https://github.com/login/device","expires_in":900,"interval":5})";
    const std::string callback = "nuvlo://mcp/slack_oauth_callback?code=c0de-3&state=st4te-4";
    const std::string signIn = R"({"email":"a@b.test","password":"pw-5","confirmPassword":"pw-5"})";
};

TEST_F(SecretsInLogs, NoSecretReachesALogOrStandardOutput)
{
    connect();
    receive(keyRecord);
    receive(deviceFlow);
    receive(signIn);
    receive(R"({"status":"opened","message":")" + callback + R"("})");
    backend->script("POST", "/settings/connections/sign_in", {ScriptedAnswer::json(400, deviceFlow)});
    run(client().postEncoded("/settings/connections/sign_in", signIn));
    backend->script("POST", "/settings/connections/slack/complete_oauth", {ScriptedAnswer::json(200, signIn)});
    run(client().postEncoded("/settings/connections/slack/complete_oauth?code=c0de-3&state=st4te-4", std::nullopt));

    const auto lines = everything();
    const auto has = [&lines](std::string_view part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    // Each door spoke, and only the secrets went.
    EXPECT_TRUE(has(R"(Failed to parse WebSocket message as JSON: {"type":"provider_key_store","value":"<redacted>)"));
    EXPECT_TRUE(has(R"(WEBSOCKET MESSAGE RECEIVED: {"device_code":"<redacted>","user_code":"WDJB-MJHT")"));
    EXPECT_TRUE(has(R"("password":"<redacted>","confirmPassword":"<redacted>")"));
    EXPECT_TRUE(has("📊 Action response: opened - nuvlo://mcp/slack_oauth_callback?code=<redacted>&state=<redacted>"));
    EXPECT_TRUE(has(R"(❌ Server error (400): {"device_code":"<redacted>")"));
    EXPECT_TRUE(has("/settings/connections/slack/complete_oauth?code=<redacted>&state=<redacted>"));
    for (const auto& line : lines)
        for (const auto& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// What a buggy or hostile backend sends: a long unknown event with structured secrets, a long one
// with a token inside a JSON string, a token-store message encoded twice, and an unknown event
// with a secret in each shape. Both doors of the socket (what no route takes, and what does not
// parse as an object) speak, and no secret reaches a log or standard output.
TEST_F(SecretsInLogs, NoSecretOfAnyShapeOrLengthReachesALogFromTheSocket)
{
    const std::string pad(70 * 1024, 'p');
    const std::vector<std::string> shapeSecrets = {"S3CR3T-1", "S3CR3T-2", "S3CR3T-3", "S3CR3T-4", "S3CR3T-5",
                                                   "S3CR3T-6", "S3CR3T-7", "S3CR3T-8", "73317331"};
    connect();
    receive(R"({"event_type":"unknown_event","secret":{"value":"S3CR3T-1"},"api_key":["S3CR3T-2"],"note":"kept-1","pad":")"
            + pad + R"("})");
    receive(R"({"event_type":"unknown_event","payload":"{\"access_token\":\"S3CR3T-3\"}","note":"kept-2","pad":")" + pad
            + R"("})");
    receive(json::write(boost::json::value(R"({"type":"mcp_token_store","connection_id":"c1","access_token":"S3CR3T-4"})")));
    // Each shape, in a short message and in a long one.
    const std::string eachShape =
        R"({"event_type":"unknown_event","secret":"S3CR3T-5","token":73317331,"api_key":{"a":{"b":["S3CR3T-6"]}},)"
        R"("payload":"{\"inner\":\"{\\\"access_token\\\":\\\"S3CR3T-7\\\"}\"}",)"
        R"("password":"say \"S3CR3T-8\" twice","note":"kept-3")";
    receive(eachShape + "}");
    receive(eachShape + R"(,"pad":")" + pad + R"("})");

    const auto lines = everything();
    const auto has = [&lines](std::string_view part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has(R"(WEBSOCKET MESSAGE RECEIVED: {"event_type":"unknown_event","secret":)"));
    EXPECT_TRUE(has(R"("note":"kept-1")"));
    EXPECT_TRUE(has(R"("note":"kept-2")"));
    EXPECT_TRUE(has(R"("note":"kept-3")"));
    EXPECT_TRUE(has(R"(Failed to parse WebSocket message as JSON: "{\"type\":\"mcp_token_store\")"));
    for (const auto& line : lines)
        for (const auto& secret : shapeSecrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << line.substr(0, 400);
}

} // namespace
} // namespace nuvlo::testing
