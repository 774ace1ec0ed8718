// The sign-in flows of the connections view model against the stand-in: the browser and
// chat-workspace starts with the completion the URL callbacks post (bound to the start's state),
// and GitHub's device flow polling on the virtual clock.
#include "ConnectionsViewModelTest.h"

#include "Platform/Headless/HeadlessWorkspace.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/NotificationCenter.h"
#include "Services/Connections/MCPConnectionCompletion.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* startOAuthPath = "/settings/connections/start_oauth";
constexpr const char* slackStartPath = "/settings/connections/slack/start_oauth";
constexpr const char* deviceStartPath = "/settings/connections/github/start_device_flow";
constexpr const char* devicePollPath = "/settings/connections/github/poll_device_flow";
constexpr const char* signInAddress = "https://auth.example/authorize?x=1";

ScriptedAnswer oauthStart(const std::string& authorizationUrl, bool slack = false)
{
    boost::json::object answer{{"state", "s1"}, {"authorization_url", authorizationUrl}};
    if (slack)
        answer["requested_scopes"] = boost::json::array{"chat:write"};
    return jsonAnswer(answer);
}

ScriptedAnswer deviceStart(boost::json::value interval, const std::string& verificationUri = "https://github.example/device")
{
    return jsonAnswer(boost::json::object{{"device_code", "dev-code-secret"}, {"user_code", "AB-12"}, {"verification_uri", verificationUri},
                                          {"expires_in", 900}, {"interval", interval}, {"requested_scopes", boost::json::array{"repo"}}});
}

ScriptedAnswer devicePoll(const std::string& status, boost::json::object extra = {})
{
    extra["status"] = status;
    return jsonAnswer(extra);
}

class ConnectionSignInFlowTests : public ConnectionsViewModelTest {
protected:
    ConnectionSignInFlowTests()
    {
        backend->script("GET", connectionsListPath, {connectionList({connectionRow("c1", "Files", 2)})});
        backend->script("GET", "/settings/connections/c1/tools", {jsonAnswer(connectionRow("c1", "Files", 2))});
        makeModel();
    }

    void complete(boost::json::object userInfo)
    {
        headless.notifications->post(std::string(mcpConnectionCompletedNotification), std::move(userInfo));
        drive();
    }

    std::size_t listLoads() const
    {
        std::size_t loads = 0;
        for (const auto& request : requestsTo(connectionsListPath))
            loads += request.method == "GET";
        return loads;
    }

    const std::vector<std::string>& opened() const { return headless.workspace->openedURLs(); }
    const ConnectionsSettingsViewModel::State& state() const { return model->state(); }
};

TEST_F(ConnectionSignInFlowTests, ABrowserSignInOpensItsAddressAndOnlyItsOwnCompletionFetchesTheTools)
{
    backend->script("POST", startOAuthPath, {oauthStart(signInAddress)});
    run(model->startConnectionFlow("https://files.example/mcp", "Files", std::nullopt, std::nullopt)).value();
    EXPECT_EQ(json::parse(bodiesTo(startOAuthPath).at(0)), json::parse(R"({"server_url":"https://files.example/mcp","friendly_name":"Files"})"));
    EXPECT_EQ(opened(), std::vector<std::string>{signInAddress});
    EXPECT_EQ(state().statusMessage, "Complete sign-in in your browser to finish adding Files.");
    EXPECT_EQ(state().pendingFlowFriendlyName, "Files");
    EXPECT_FALSE(state().isAddingConnection);

    const auto loadsBefore = listLoads();
    complete({{"status", "ok"}, {"state", "other"}, {"connection_id", "c1"}});
    complete({{"status", "ok"}, {"connection_id", "c1"}});
    EXPECT_EQ(listLoads(), loadsBefore + 2) << "each stranger only reloads the list";
    EXPECT_TRUE(requestsTo("/settings/connections/c1/tools").empty());
    EXPECT_EQ(state().pendingFlowFriendlyName, "Files") << "the slot still waits";

    complete({{"status", "ok"}, {"state", "s1"}, {"connection_id", "c1"}});
    EXPECT_EQ(listLoads(), loadsBefore + 3);
    EXPECT_EQ(requestsTo("/settings/connections/c1/tools").size(), 1u);
    EXPECT_EQ(state().statusMessage, "Refreshed tool catalog: 2 tools for Files.");
    EXPECT_FALSE(state().pendingFlowFriendlyName);

    complete({{"status", "ok"}, {"state", "s1"}, {"connection_id", "c1"}});
    EXPECT_EQ(requestsTo("/settings/connections/c1/tools").size(), 1u) << "a slot completes once";
}

TEST_F(ConnectionSignInFlowTests, ACompletionThatIsNoSuccessIsAFailureWithOrWithoutAMessage)
{
    struct Case {
        std::optional<std::string> reconnect;
        boost::json::object userInfo;
        std::string error;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {{"status", "error"}}, "Connection failed."},
        {std::nullopt, {{"status", "denied"}, {"message", "User said no"}}, "Connection failed: User said no"},
        {std::string("c1"), {{"status", "error"}}, "Reconnect failed."},
        {std::string("c1"), {{"status", "error"}, {"message", "Expired"}}, "Reconnect failed: Expired"},
    };
    backend->script("POST", startOAuthPath, {oauthStart(signInAddress)});
    for (const auto& c : cases) {
        run(model->startConnectionFlow("https://files.example/mcp", "Files", std::nullopt, c.reconnect)).value();
        auto userInfo = c.userInfo;
        userInfo["state"] = "s1";
        complete(std::move(userInfo));
        EXPECT_EQ(state().errorMessage, c.error);
    }
    EXPECT_EQ(json::parse(bodiesTo(startOAuthPath).at(2)),
              json::parse(R"({"server_url":"https://files.example/mcp","friendly_name":"Files","connection_id":"c1"})"));
    EXPECT_TRUE(requestsTo("/settings/connections/c1/tools").empty());
}

TEST_F(ConnectionSignInFlowTests, AStartThatGivesNoHttpsAddressOpensNothingAndKeepsTheSlot)
{
    struct Case {
        bool slack;
        ScriptedAnswer answer;
        std::string error;
    };
    const std::string understood = "Could not start Files sign-in: The Nuvlo backend returned a response that could not be understood.";
    const std::vector<Case> cases = {
        {false, oauthStart("file:///etc/hosts"), understood},
        {false, oauthStart("not an address"), understood},
        {true, oauthStart("http://auth.example/x", true), "Slack returned an invalid authorization URL."},
        {false, ScriptedAnswer::json(400, R"({"detail":"That server does not support sign-in."})"),
         "Could not start Files sign-in: That server does not support sign-in."},
        {true, ScriptedAnswer::json(200, R"({"state":"s1"})"), ""},
    };
    for (const auto& c : cases) {
        backend->script("POST", c.slack ? slackStartPath : startOAuthPath, {c.answer});
        auto starting = c.slack ? model->startSlackConnectionFlow("https://slack.example", "Files", std::nullopt, std::nullopt)
                                : model->startConnectionFlow("https://files.example/mcp", "Files", std::nullopt, std::nullopt);
        run(std::move(starting)).value();
        if (!c.error.empty())
            EXPECT_EQ(state().errorMessage, c.error);
        else
            EXPECT_TRUE(state().errorMessage->starts_with("Could not start Files sign-in: ")) << *state().errorMessage;
        EXPECT_FALSE(state().isAddingConnection);
        EXPECT_FALSE(state().pendingFlowFriendlyName);
    }
    EXPECT_TRUE(opened().empty());
}

TEST_F(ConnectionSignInFlowTests, ASlackReconnectSaysSoAndACancelForgetsTheSlot)
{
    backend->script("POST", slackStartPath, {oauthStart(signInAddress, true)});
    run(model->startSlackConnectionFlow("https://slack.example", "Team", std::nullopt, std::string("c1"))).value();
    EXPECT_EQ(state().statusMessage, "Complete Slack sign-in in your browser to reconnect Team.");
    EXPECT_EQ(json::parse(bodiesTo(slackStartPath).at(0)),
              json::parse(R"({"friendly_name":"Team","server_url":"https://slack.example","connection_id":"c1"})"));

    model->cancelPendingOAuthFlow();
    EXPECT_FALSE(state().statusMessage || state().errorMessage || state().pendingFlowFriendlyName);
    const auto loadsBefore = listLoads();
    complete({{"status", "ok"}, {"state", "s1"}, {"connection_id", "c1"}});
    EXPECT_EQ(listLoads(), loadsBefore + 1);
    EXPECT_FALSE(state().statusMessage) << "a forgotten sign-in's completion only reloads the list";
}

TEST_F(ConnectionSignInFlowTests, TheDeviceFlowWaitsAtLeastFiveSecondsAndTakesTheBackendsNewInterval)
{
    struct Case {
        boost::json::value interval;
        std::int64_t firstWait;
    };
    for (const auto& [interval, firstWait] : std::vector<Case>{{0, 5}, {7, 7}, {-3, 5}}) {
        backend->script("POST", deviceStartPath, {deviceStart(interval)});
        backend->script("POST", devicePollPath, {devicePoll("expired_token", {{"message", "The code expired."}})});
        const auto pollsBefore = requestsTo(devicePollPath).size();
        StartedTask<void> flow(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::nullopt));
        drive();
        env.fastForwardBy(std::chrono::seconds(firstWait) - 100ms);
        EXPECT_EQ(requestsTo(devicePollPath).size(), pollsBefore) << firstWait;
        env.fastForwardBy(200ms);
        drive();
        EXPECT_EQ(requestsTo(devicePollPath).size(), pollsBefore + 1) << firstWait;
        EXPECT_TRUE(flow.done());
        EXPECT_EQ(state().errorMessage, "The code expired.");
    }

    // Pending with 10, pending without an interval, pending with 2, then connected: waits 10, 10, 5.
    backend->script("POST", deviceStartPath, {deviceStart(0)});
    backend->script("POST", devicePollPath,
                    {devicePoll("pending", {{"interval", 10}}), devicePoll("pending"), devicePoll("pending", {{"interval", 2}}),
                     devicePoll("ok", {{"connection", connectionRow("c1", "Files", 2)}})});
    const auto pollsBefore = requestsTo(devicePollPath).size();
    StartedTask<void> flow(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::nullopt));
    drive();
    std::vector<std::int64_t> pollSeconds;
    for (int second = 1; second <= 40 && !flow.done(); ++second) {
        env.fastForwardBy(1s);
        drive();
        if (requestsTo(devicePollPath).size() > pollsBefore + pollSeconds.size())
            pollSeconds.push_back(second);
    }
    EXPECT_EQ(pollSeconds, (std::vector<std::int64_t>{5, 15, 25, 30}));
    EXPECT_TRUE(flow.done());
    EXPECT_EQ(json::parse(bodiesTo(devicePollPath).back()), json::parse(R"({"device_code":"dev-code-secret"})"));
}

// Any interval the backend gives, at the start or in a "pending" answer, is a wait of at least 5 s
// and at most a day before the next poll; one its record does not read refuses that answer, and no
// poll follows it.
TEST_F(ConnectionSignInFlowTests, EveryIntervalFromTheBackendIsAWaitOfFiveSecondsToADay)
{
    for (const auto& number : outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const auto interval = json::parse(number.text);
        const auto pollsBefore = requestsTo(devicePollPath).size();
        const auto polls = [&] { return requestsTo(devicePollPath).size() - pollsBefore; };
        if (!number.signed64) {
            backend->script("POST", deviceStartPath, {deviceStart(interval), deviceStart(5)});
            backend->script("POST", devicePollPath, {devicePoll("pending", {{"interval", interval}})});
            StartedTask<void> refusedStart(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::nullopt));
            drive();
            EXPECT_TRUE(refusedStart.done());
            EXPECT_TRUE(state().errorMessage && state().errorMessage->starts_with("Could not start GitHub sign-in: "));
            StartedTask<void> refusedPending(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::nullopt));
            env.fastForwardBy(24h);
            drive();
            EXPECT_TRUE(refusedPending.done());
            EXPECT_EQ(polls(), 1u);
            EXPECT_TRUE(state().errorMessage && state().errorMessage->starts_with("GitHub authorization failed: "));
            continue;
        }
        backend->script("POST", deviceStartPath, {deviceStart(interval)});
        backend->script("POST", devicePollPath,
                        {devicePoll("pending", {{"interval", interval}}), devicePoll("pending", {{"interval", interval}}),
                         devicePoll("expired_token", {{"message", "The code expired."}})});
        StartedTask<void> flow(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::nullopt));
        drive();
        const auto wait = std::chrono::seconds(std::clamp<std::int64_t>(*number.signed64, 5, 24 * 3600));
        for (std::size_t poll = 1; poll <= 3; ++poll) {
            env.fastForwardBy(wait - 1s);
            drive();
            EXPECT_EQ(polls(), poll - 1) << "a poll came before its wait of " << wait.count() << " s";
            env.fastForwardBy(1s);
            drive();
            EXPECT_EQ(polls(), poll) << "no poll once its wait of " << wait.count() << " s was over";
        }
        EXPECT_TRUE(flow.done());
        EXPECT_EQ(state().errorMessage, "The code expired.");
    }
}

TEST_F(ConnectionSignInFlowTests, AConnectedDeviceFlowSaysSoThenFetchesTheToolsBeforeTheStartReturns)
{
    backend->script("POST", deviceStartPath, {deviceStart(5)});
    backend->script("POST", devicePollPath, {devicePoll("ok", {{"connection", connectionRow("c1", "Files", 1)}})});
    std::vector<std::optional<std::string>> statuses;
    const auto subscription = model->objectWillChange.subscribe([&] {
        if (statuses.empty() || statuses.back() != state().statusMessage)
            statuses.push_back(state().statusMessage);
    });
    StartedTask<void> flow(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::nullopt));
    drive();
    EXPECT_EQ(state().statusMessage, "Enter code AB-12 on GitHub to authorize Nuvlo.");
    ASSERT_TRUE(state().githubDeviceFlow);
    EXPECT_EQ(state().githubDeviceFlow->userCode, "AB-12");
    EXPECT_TRUE(state().isPollingGitHubDeviceFlow && state().isAddingConnection);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://github.example/device"});
    env.fastForwardBy(6s);
    drive();
    ASSERT_TRUE(flow.done());
    EXPECT_EQ(statuses, (std::vector<std::optional<std::string>>{std::nullopt, "Enter code AB-12 on GitHub to authorize Nuvlo.",
                                                                 "GitHub connected. Fetching tools...",
                                                                 "Refreshed tool catalog: 2 tools for Files."}));
    EXPECT_FALSE(state().githubDeviceFlow || state().isPollingGitHubDeviceFlow || state().isAddingConnection);
}

TEST_F(ConnectionSignInFlowTests, ACancelInAWaitClearsTheFlowAndNoPollFollows)
{
    backend->script("POST", deviceStartPath, {deviceStart(5, "file:///etc/hosts")});
    backend->script("POST", devicePollPath, {devicePoll("pending")});
    StartedTask<void> flow(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::string("c1")));
    drive();
    EXPECT_TRUE(opened().empty()) << "a page that is no https address is not opened, and the code still shows";
    EXPECT_TRUE(state().githubDeviceFlow);
    EXPECT_EQ(json::parse(bodiesTo(deviceStartPath).at(0)),
              json::parse(R"({"friendly_name":"GitHub","server_url":"https://gh.example/mcp","connection_id":"c1"})"));
    env.fastForwardBy(6s);
    drive();
    EXPECT_EQ(state().statusMessage, "Waiting for GitHub authorization...");
    env.fastForwardBy(2s);
    model->cancelGitHubDeviceFlow();
    drive();
    EXPECT_TRUE(flow.done());
    EXPECT_FALSE(state().githubDeviceFlow || state().isPollingGitHubDeviceFlow || state().isAddingConnection || state().statusMessage);
    env.fastForwardBy(30s);
    drive();
    EXPECT_EQ(requestsTo(devicePollPath).size(), 1u);
    EXPECT_FALSE(state().errorMessage);
}

TEST_F(ConnectionSignInFlowTests, DeviceFlowFailuresNameTheirCause)
{
    struct Case {
        ScriptedAnswer start;
        ScriptedAnswer poll;
        std::string error;
    };
    const std::vector<Case> cases = {
        {ScriptedAnswer::json(400, R"({"detail":"GitHub is not configured."})"), devicePoll("pending"),
         "Could not start GitHub sign-in: GitHub is not configured."},
        {deviceStart(5), devicePoll("slow"), "GitHub authorization returned an unexpected status: slow"},
        {deviceStart(5), devicePoll("ok"), "GitHub authorization returned an unexpected status: ok"},
        {deviceStart(5), ScriptedAnswer::json(500, "{}"), "GitHub authorization failed: The Nuvlo backend returned an error (HTTP 500)."},
    };
    for (const auto& c : cases) {
        backend->script("POST", deviceStartPath, {c.start});
        backend->script("POST", devicePollPath, {c.poll});
        StartedTask<void> flow(model->startGitHubDeviceFlow("https://gh.example/mcp", "GitHub", std::nullopt, std::nullopt));
        drive();
        env.fastForwardBy(6s);
        drive();
        EXPECT_TRUE(flow.done());
        EXPECT_EQ(state().errorMessage, c.error);
        EXPECT_FALSE(state().githubDeviceFlow || state().isAddingConnection);
    }
    for (const auto& line : logLines())
        EXPECT_EQ(line.find("dev-code-secret"), std::string::npos) << line;
}

} // namespace
} // namespace nuvlo::testing
