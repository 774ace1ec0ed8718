// The setup page's connection starts against the stand-in: the three flows by connector, what
// each opens in the browser, the device flow's poll, and the answers to missing or bad details.
#include <gtest/gtest.h>

#include "App/Onboarding/SetupAssistantActionsTest.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

std::string deviceFlowStart(const std::string& verificationUri)
{
    return R"({"device_code":"dev-secret","user_code":"ABCD-1234","verification_uri":")" + verificationUri +
           R"(","expires_in":900,"interval":5,"requested_scopes":["repo"]})";
}

class SetupAssistantConnectionActionsTest : public testing::SetupAssistantActionsTest {
protected:
    void start(boost::json::value connectorId)
    {
        boost::json::object payload{{"serverUrl", "https://tools.example/mcp"}, {"friendlyName", "Tools"}};
        if (!connectorId.is_null())
            payload["connectorId"] = std::move(connectorId);
        act("openConnectionAuth", std::move(payload));
    }
};

TEST_F(SetupAssistantConnectionActionsTest, GitHubStartsTheDeviceFlowShowsTheCodeAndThenPolls)
{
    backend->script("POST", "/settings/connections/github/start_device_flow",
                    {ScriptedAnswer::json(200, deviceFlowStart("https://github.com/login/device")),
                     ScriptedAnswer::json(200, deviceFlowStart("file:///etc/passwd"))});
    backend->script("POST", "/settings/connections/github/poll_device_flow", {ScriptedAnswer::json(200, R"({"status":"expired"})")});
    start("github");
    EXPECT_EQ(onlyResult(), result("executed", "I opened the GitHub authorization in your browser.",
                                   {{"connectorId", "github"}, {"userCode", "ABCD-1234"}}));
    const auto sent = requestsTo("/settings/connections/github/start_device_flow");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0].body),
              (boost::json::value{{"friendly_name", "Tools"}, {"server_url", "https://tools.example/mcp"}}));
    EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{"https://github.com/login/device"});
    EXPECT_TRUE(requestsTo("/settings/connections/github/poll_device_flow").empty());
    env.fastForwardBy(5s);
    EXPECT_EQ(requestsTo("/settings/connections/github/poll_device_flow").size(), 1u);

    // Another kind of address is not opened; the user still gets the code.
    start("github");
    EXPECT_EQ(onlyResult().at("status"), "executed");
    EXPECT_EQ(platform->workspace->openedURLs().size(), 1u);
}

TEST_F(SetupAssistantConnectionActionsTest, SlackAndOtherServersOpenTheirAuthorizationOnlyWhenItIsAWebAddress)
{
    backend->script("POST", "/settings/connections/slack/start_oauth",
                    {ScriptedAnswer::json(200, R"({"state":"s","authorization_url":"https://slack.com/oauth?state=s","requested_scopes":[]})"),
                     ScriptedAnswer::json(200, R"({"state":"s","authorization_url":"x-app://steal","requested_scopes":[]})"),
                     ScriptedAnswer::json(200, R"({"state":"s","authorization_url":"http://slack.com/oauth","requested_scopes":[]})"),
                     ScriptedAnswer::json(200, R"({"state":"s","authorization_url":"mailto:a@slack.com","requested_scopes":[]})")});
    backend->script("POST", "/settings/connections/start_oauth",
                    {ScriptedAnswer::json(200, R"({"state":"s","authorization_url":"https://tools.example/authorize"})"),
                     ScriptedAnswer::json(200, R"({"state":"s","authorization_url":"not a url"})"),
                     ScriptedAnswer::json(200, R"({"state":"s","authorization_url":"file:///etc/passwd"})"),
                     ScriptedAnswer::json(400, R"({"detail":"Unknown server"})")});
    start("slack");
    EXPECT_EQ(onlyResult(), result("executed", "I opened the Slack authorization in your browser.",
                                   {{"connectorId", "slack"}, {"serverUrl", "https://tools.example/mcp"}}));
    // A sign-in page is https alone: plain http or mail is no sign-in.
    for (int refused = 0; refused < 3; ++refused) {
        start("slack");
        EXPECT_EQ(onlyResult(), result("failed", "Slack returned an invalid authorization URL.")) << refused;
    }

    start("GitHub");
    EXPECT_EQ(onlyResult(), result("executed", "I opened that connection's authorization in your browser.",
                                   {{"serverUrl", "https://tools.example/mcp"}}));
    EXPECT_EQ(json::parse(requestsTo("/settings/connections/start_oauth")[0].body),
              (boost::json::value{{"server_url", "https://tools.example/mcp"}, {"friendly_name", "Tools"}}));
    const std::string notUnderstood =
        "I couldn't start that connection: The Nuvlo backend returned a response that could not be understood.";
    start(7);
    EXPECT_EQ(onlyResult(), result("failed", notUnderstood));
    start(nullptr);
    EXPECT_EQ(onlyResult(), result("failed", notUnderstood));
    entries.clear();
    start("linear");
    const auto refused = onlyResult();
    EXPECT_EQ(refused.at("status"), "failed");
    EXPECT_NE(std::string(refused.at("message").as_string()).find("Unknown server"), std::string::npos) << refused;
    ASSERT_EQ(setupLines().size(), 1u);
    EXPECT_EQ(platform->workspace->openedURLs(),
              (std::vector<std::string>{"https://slack.com/oauth?state=s", "https://tools.example/authorize"}));
}

TEST_F(SetupAssistantConnectionActionsTest, MissingDetailsSendNothing)
{
    for (const auto& payload : {boost::json::object{{"serverUrl", "https://tools.example/mcp"}},
                                boost::json::object{{"serverUrl", 3}, {"friendlyName", "Tools"}}}) {
        act("openConnectionAuth", payload);
        EXPECT_EQ(onlyResult(), result("failed", "I couldn't start that connection \u2014 some required details were missing."));
    }
    EXPECT_EQ(setupLines(), (std::vector<std::string>{"[WARN] [SetupAssistantWebView] Missing connection auth payload",
                                                      "[WARN] [SetupAssistantWebView] Missing connection auth payload"}));
    for (const auto& request : backend->requests())
        EXPECT_FALSE(request.path.starts_with("/settings/connections")) << request.path;
}

} // namespace
} // namespace nuvlo
