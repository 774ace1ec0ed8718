// A tool-connection sign-in from its start in the connections pane's model to the callback URL the
// browser ends at: only the callback that carries the start's state completes it, the chat-workspace
// one included.
#include "App/URLCallbacks/URLDispatcher.h"
#include "Settings/Connections/ConnectionsViewModelTest.h"

namespace nuvlo::testing {
namespace {

class ConnectionCompletionCallbackTests : public ConnectionsViewModelTest {
protected:
    ConnectionCompletionCallbackTests()
    {
        backend->script("GET", connectionsListPath, {connectionList({connectionRow("c1", "Files", 2)})});
        backend->script("GET", "/settings/connections/c1/tools", {jsonAnswer(connectionRow("c1", "Files", 2))});
        dispatcher.completeSlackOAuth = [](std::string, std::string) -> boost::asio::awaitable<SlackOAuthCompleteResponse> {
            co_return SlackOAuthCompleteResponse{"ok", json::decode<MCPConnection>(connectionRow("c1", "Files", 2)), std::nullopt};
        };
        makeModel();
    }

    void open(const std::string& url)
    {
        dispatcher.dispatch(url);
        drive();
    }

    std::size_t toolFetches() const { return requestsTo("/settings/connections/c1/tools").size(); }

    URLDispatcher dispatcher{headless.notifications};
};

TEST_F(ConnectionCompletionCallbackTests, OnlyTheCallbackWithTheStartsStateCompletesTheSignIn)
{
    backend->script("POST", "/settings/connections/start_oauth",
                    {jsonAnswer(boost::json::object{{"state", "s1"}, {"authorization_url", "https://auth.example/a"}})});
    run(model->startConnectionFlow("https://files.example/mcp", "Files", std::nullopt, std::nullopt)).value();
    EXPECT_EQ(model->state().statusMessage, "Complete sign-in in your browser to finish adding Files.");

    open("nuvlo://mcp/connection_complete?status=ok&state=forged&connection_id=c1");
    open("nuvlo://mcp/connection_complete?connection_id=c1");
    EXPECT_EQ(toolFetches(), 0u);
    open("nuvlo://mcp/connection_complete?status=ok&state=s1&connection_id=c1");
    EXPECT_EQ(toolFetches(), 1u);
    EXPECT_EQ(model->state().statusMessage, "Refreshed tool catalog: 2 tools for Files.");
}

TEST_F(ConnectionCompletionCallbackTests, TheChatWorkspaceCallbackCarriesItsStateToTheSignIn)
{
    backend->script("POST", "/settings/connections/slack/start_oauth",
                    {jsonAnswer(boost::json::object{{"state", "s2"}, {"authorization_url", "https://slack.example/a"},
                                                    {"requested_scopes", boost::json::array{}}})});
    run(model->startSlackConnectionFlow("https://slack.example/mcp", "Team", std::nullopt, std::nullopt)).value();
    open("nuvlo://mcp/slack_oauth_callback?code=c&state=other");
    EXPECT_EQ(model->state().pendingFlowFriendlyName, "Team");
    open("nuvlo://mcp/slack_oauth_callback?code=c&state=s2");
    EXPECT_FALSE(model->state().pendingFlowFriendlyName);
    EXPECT_EQ(toolFetches(), 1u);
    EXPECT_EQ(model->state().statusMessage, "Refreshed tool catalog: 2 tools for Files.");
}

} // namespace
} // namespace nuvlo::testing
