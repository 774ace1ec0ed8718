// The tool-connection operations and sign-in exchanges against the stand-in backend: what each
// sends where, what it makes of the answer, and how refusals are worded.
#include <gtest/gtest.h>

#include "ConnectionAnswers.h"
#include "Platform/JSON/DecodingError.h"
#include "Services/APIClient/Connections/ConnectionSignInAPI.h"
#include "Services/APIClient/Connections/LocalServersAPI.h"
#include "Services/APIClient/Connections/ToolConnectionsAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using ToolConnectionsAPITests = BackendClientTest;

template <class T>
boost::asio::awaitable<void> discarding(boost::asio::awaitable<T> task)
{
    co_await std::move(task);
}

// The requests the stand-in received apart from the health probes.
std::vector<RecordedRequest> sentRequests(const StandInBackend& backend)
{
    std::vector<RecordedRequest> sent;
    for (auto& request : backend.requests())
        if (request.path != "/health")
            sent.push_back(std::move(request));
    return sent;
}

TEST_F(ToolConnectionsAPITests, AListDecodesWholeOrFailsAtTheBrokenKey)
{
    const auto list = [](const std::string& connections) {
        return ScriptedAnswer::json(200, R"({"connections":[)" + connections + "]}");
    };
    const auto lacksTools = R"({"id":"c2","friendly_name":"F","server_url":"u","enabled":true,"registered_at":"r"})";
    backend->script("GET", "/settings/connections",
                    {list(connectionJSON("c1") + "," + lacksTools), list(connectionJSON("c1", "null")),
                     list(R"({"id":"c3","friendly_name":"F","description":null,"server_url":"u","enabled":true,)"
                          R"("registered_at":"r","tools":[],"extra":1})")});
    for (const std::string path : {"connections[1].tools", "connections[0].tools"}) {
        auto task = run(listMCPConnections(client()));
        ASSERT_TRUE(task.failureAs<json::DecodingError>()) << failure(task);
        EXPECT_EQ(failure(task).rfind(path + ":", 0), 0u) << failure(task);
    }
    const auto decoded = run(listMCPConnections(client())).value();
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_FALSE(decoded[0].description);
    EXPECT_TRUE(decoded[0].tools.empty());
    EXPECT_EQ(json::encodeJSON(decoded[0]).find("description"), std::string::npos);

    backend->script("GET", "/settings/connections/starter_servers",
                    {ScriptedAnswer::json(200, R"({"starter_servers":[{"id":"s","friendly_name":"S","server_url":"u","description":"d"}]})"),
                     ScriptedAnswer::json(200, R"({"servers":[]})")});
    EXPECT_EQ(run(listMCPStarterServers(client())).value(),
              (std::vector<MCPStarterServer>{{"s", "S", "u", "d"}}));
    EXPECT_TRUE(run(listMCPStarterServers(client())).failureAs<json::DecodingError>());
}

TEST_F(ToolConnectionsAPITests, IdsStayOneSegmentOrOneQueryValue)
{
    backend->script("GET", "/settings/connections/call_log", {ScriptedAnswer::json(200, R"({"entries":[]})")});
    backend->script("GET", "/settings/connections/{id}/tools", {ScriptedAnswer::json(200, connectionJSON("x"))});
    backend->script("DELETE", "/settings/connections/{id}", {ScriptedAnswer::json(204, "")});
    run(fetchMCPCallLog(client(), std::nullopt, 50)).value();
    run(fetchMCPCallLog(client(), "c1", 10)).value();
    run(fetchMCPCallLog(client(), "a&b#c", 5)).value();
    run(fetchMCPCallLog(client(), "x+y=z", 1)).value();
    run(refreshMCPTools(client(), "a/b")).value();
    run(refreshMCPTools(client(), "conn_01:a-b.c@d")).value();
    run(deleteMCPConnection(client(), "a?b")).value();

    std::vector<std::string> targets;
    for (const auto& request : sentRequests(*backend))
        targets.push_back(request.method + " " + request.target);
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "GET /settings/connections/call_log?limit=50",
                           "GET /settings/connections/call_log?limit=10&connection_id=c1",
                           "GET /settings/connections/call_log?limit=5&connection_id=a%26b%23c",
                           "GET /settings/connections/call_log?limit=1&connection_id=x%2By%3Dz",
                           "GET /settings/connections/a%2Fb/tools",
                           "GET /settings/connections/conn_01:a-b.c@d/tools",
                           "DELETE /settings/connections/a%3Fb",
                       }));
    EXPECT_EQ(requestsTo("/settings/connections/a%2Fb/tools").at(0).parameters.at("id"), "a/b");
}

TEST_F(ToolConnectionsAPITests, AnIdThatWouldChangeThePathSendsNothing)
{
    using Operation = std::function<boost::asio::awaitable<void>(APIClient&, std::string)>;
    const std::vector<std::pair<std::string, Operation>> operations = {
        {"refresh", [](APIClient& c, std::string id) { return discarding(refreshMCPTools(c, std::move(id))); }},
        {"policies", [](APIClient& c, std::string id) { return discarding(updateMCPToolPolicies(c, std::move(id), {})); }},
        {"metadata", [](APIClient& c, std::string id) { return discarding(updateMCPConnectionMetadata(c, std::move(id), "n", {})); }},
        {"icon", [](APIClient& c, std::string id) { return discarding(setMCPConnectionIcon(c, std::move(id), "s")); }},
        {"icon clear", [](APIClient& c, std::string id) { return discarding(clearMCPConnectionIcon(c, std::move(id))); }},
        {"status", [](APIClient& c, std::string id) { return discarding(checkMCPConnectionStatus(c, std::move(id))); }},
        {"delete", [](APIClient& c, std::string id) { return deleteMCPConnection(c, std::move(id)); }},
        {"companion start", [](APIClient& c, std::string id) { return discarding(startLocalServerCompanion(c, std::move(id))); }},
        {"companion stop", [](APIClient& c, std::string id) { return discarding(stopLocalServerCompanion(c, std::move(id))); }},
        {"start with", [](APIClient& c, std::string id) { return discarding(setLocalServerCompanionStartWithNuvlo(c, std::move(id), true)); }},
        {"server status", [](APIClient& c, std::string id) { return discarding(localServerStatus(c, std::move(id))); }},
        {"prepare", [](APIClient& c, std::string id) { return discarding(prepareLocalServer(c, std::move(id))); }},
        {"cancel", [](APIClient& c, std::string id) { return discarding(cancelPrepareLocalServer(c, std::move(id))); }},
        {"install", [](APIClient& c, std::string id) { return discarding(installLocalServerRequirement(c, std::move(id), "node", "npm i")); }},
    };
    for (const auto& [name, operation] : operations)
        for (const std::string id : {"", ".", ".."}) {
            auto task = run(operation(client(), id));
            const auto error = task.failureAs<APIError>();
            EXPECT_TRUE(error && error->kind() == APIError::Kind::invalidURL) << name << " '" << id << "': " << failure(task);
        }
    EXPECT_TRUE(sentRequests(*backend).empty());
}

TEST_F(ToolConnectionsAPITests, EachOperationSendsItsMethodPathAndBody)
{
    const auto connection = ScriptedAnswer::json(200, connectionJSON("c1"));
    for (const auto* path : {"/settings/connections/manual_token", "/settings/connections/{id}/icon",
                             "/settings/connections/{id}/icon/clear"})
        backend->script("POST", path, {connection});
    for (const auto* path : {"/settings/connections/{id}/policy", "/settings/connections/{id}/metadata"})
        backend->script("PUT", path, {connection});
    backend->script("POST", "/settings/connections/{id}/status",
                    {ScriptedAnswer::json(200, R"({"connection":)" + connectionJSON("c1") +
                                                   R"(,"status":"ok","message":"m","checked_at":"t","refreshed_credentials":false})")});
    const auto transport = ScriptedAnswer::json(200, R"({"saved":"mcp","effective":"direct","pinned_by_environment":true})");
    backend->script("", "/settings/connections/gmail_transport", {transport});

    run(registerManualTokenMCPConnection(client(), "https://x.example/mcp", "X", std::nullopt)).value();
    run(registerManualTokenMCPConnection(client(), "https://x.example/mcp", "X", "Mine")).value();
    run(updateMCPToolPolicies(client(), "c1", {})).value();
    run(updateMCPToolPolicies(client(), "c1", {{"write", "ask"}, {"read", "always_allow"}})).value();
    run(updateMCPConnectionMetadata(client(), "c1", "Renamed", std::nullopt)).value();
    run(setMCPConnectionIcon(client(), "c1", "data:image/png;base64,AA==")).value();
    run(clearMCPConnectionIcon(client(), "c1")).value();
    EXPECT_EQ(run(checkMCPConnectionStatus(client(), "c1")).value().connection.id, "c1");
    EXPECT_TRUE(run(fetchGmailTransport(client())).value().pinnedByEnvironment);
    EXPECT_EQ(run(updateGmailTransport(client(), "mcp")).value().saved, "mcp");

    std::vector<std::string> sent;
    for (const auto& request : sentRequests(*backend)) {
        sent.push_back(request.method + " " + request.target + " " + request.body);
        if (request.method != "GET") {
            EXPECT_EQ(request.headers.get("Content-Type").value_or("none"), "application/json") << request.target;
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{
                        R"(POST /settings/connections/manual_token {"server_url":"https://x.example/mcp","friendly_name":"X"})",
                        R"(POST /settings/connections/manual_token {"server_url":"https://x.example/mcp","friendly_name":"X","description":"Mine"})",
                        R"(PUT /settings/connections/c1/policy {"policies":[]})",
                        R"(PUT /settings/connections/c1/policy {"policies":[{"tool_name":"write","policy":"ask"},{"tool_name":"read","policy":"always_allow"}]})",
                        R"(PUT /settings/connections/c1/metadata {"friendly_name":"Renamed"})",
                        R"(POST /settings/connections/c1/icon {"source":"data:image/png;base64,AA=="})",
                        "POST /settings/connections/c1/icon/clear ",
                        "POST /settings/connections/c1/status ",
                        "GET /settings/connections/gmail_transport ",
                        R"(PUT /settings/connections/gmail_transport {"transport":"mcp"})",
                    }));
    for (const auto* path : {"/settings/connections/c1/icon/clear", "/settings/connections/c1/status"})
        EXPECT_EQ(requestsTo(path).at(0).headers.get("Content-Length").value_or("none"), "0") << path;
}

TEST_F(ToolConnectionsAPITests, RefusalsCarryTheBackendsMessageOnlyWhereAsked)
{
    const auto gone = ScriptedAnswer::json(404, R"({"detail":"gone"})");
    backend->script("POST", "/settings/connections/{id}/status", {gone});
    backend->script("POST", "/settings/connections/{id}/icon", {gone});
    backend->script("GET", "/settings/connections/{id}/tools", {gone});
    backend->script("PUT", "/settings/connections/{id}/metadata", {gone});
    backend->script("POST", "/settings/connections/manual_token",
                    {ScriptedAnswer::json(422, R"({"detail":{"message":" Token refused ","user_action_required":"Paste a new one."}})")});
    backend->script("DELETE", "/settings/connections/{id}",
                    {ScriptedAnswer::json(204, ""), ScriptedAnswer::json(500, R"({"detail":"boom"})")});
    const std::string byStatus = "The Nuvlo backend returned an error (HTTP 404).";
    EXPECT_EQ(failure(run(checkMCPConnectionStatus(client(), "c1"))), byStatus);
    EXPECT_EQ(failure(run(setMCPConnectionIcon(client(), "c1", "https://x.example/i.png"))), "gone");
    EXPECT_EQ(failure(run(refreshMCPTools(client(), "c1"))), byStatus);
    EXPECT_EQ(failure(run(updateMCPConnectionMetadata(client(), "c1", "n", "d"))), byStatus);
    EXPECT_EQ(failure(run(registerManualTokenMCPConnection(client(), "u", "n", std::nullopt))), "Token refused Paste a new one.");
    EXPECT_EQ(failure(run(deleteMCPConnection(client(), "c1"))), "(no failure)");
    EXPECT_EQ(failure(run(deleteMCPConnection(client(), "c1"))), "The Nuvlo backend returned an error (HTTP 500).");
}

TEST_F(ToolConnectionsAPITests, SignInExchangesPostTheirRecordsAndKeepTheBackendsRefusal)
{
    backend->script("POST", "/settings/connections/start_oauth",
                    {ScriptedAnswer::json(200, R"({"state":"s1","authorization_url":"https://auth.example/a"})"),
                     ScriptedAnswer::json(400, R"({"detail":"Unknown server"})")});
    backend->script("POST", "/settings/connections/slack/start_oauth",
                    {ScriptedAnswer::json(200, R"({"state":"s2","authorization_url":"https://slack.example","requested_scopes":["chat:write"]})"),
                     ScriptedAnswer::json(200, R"({"state":"s2","authorization_url":"https://slack.example"})")});
    backend->script("POST", "/settings/connections/slack/complete_oauth",
                    {ScriptedAnswer::json(200, R"({"status":"ok","connection":)" + connectionJSON("slack1") + "}")});
    backend->script("POST", "/settings/connections/github/start_device_flow",
                    {ScriptedAnswer::json(200, R"({"device_code":"dc","user_code":"AB-12","verification_uri":"https://github.example/device",)"
                                               R"("expires_in":900,"interval":5,"requested_scopes":["repo"]})")});
    backend->script("POST", "/settings/connections/github/poll_device_flow",
                    {ScriptedAnswer::json(200, R"({"status":"pending","interval":10})"),
                     ScriptedAnswer::json(403, R"({"detail":"Access denied by the user"})")});

    EXPECT_EQ(run(startMCPOAuth(client(), "https://x.example/mcp", "X", std::nullopt, std::nullopt)).value().state, "s1");
    EXPECT_EQ(failure(run(startMCPOAuth(client(), "u", "X", "D", "c9"))), "Unknown server");
    EXPECT_EQ(run(startSlackOAuth(client(), "Slack", "https://slack.example/mcp", std::nullopt, std::nullopt)).value().requestedScopes,
              std::vector<std::string>{"chat:write"});
    EXPECT_TRUE(run(startSlackOAuth(client(), "Slack", "u", "D", "c8", std::vector<std::string>{"a", "b"}))
                    .failureAs<json::DecodingError>())
        << "the answer must name the scopes";
    EXPECT_EQ(run(completeSlackOAuth(client(), "s2", "code-1")).value().connection->id, "slack1");
    EXPECT_EQ(run(startGitHubDeviceFlow(client(), "GitHub", "https://gh.example/mcp", std::nullopt, std::nullopt)).value().userCode,
              "AB-12");
    EXPECT_EQ(run(pollGitHubDeviceFlow(client(), "dc")).value().interval.value_or(0), 10);
    EXPECT_EQ(failure(run(pollGitHubDeviceFlow(client(), "dc"))), "Access denied by the user");

    std::vector<std::string> bodies;
    for (const auto& request : sentRequests(*backend))
        bodies.push_back(request.path + " " + request.body);
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          R"(/settings/connections/start_oauth {"server_url":"https://x.example/mcp","friendly_name":"X"})",
                          R"(/settings/connections/start_oauth {"server_url":"u","friendly_name":"X","description":"D","connection_id":"c9"})",
                          R"(/settings/connections/slack/start_oauth {"friendly_name":"Slack","server_url":"https://slack.example/mcp"})",
                          R"(/settings/connections/slack/start_oauth {"friendly_name":"Slack","server_url":"u","description":"D","requested_scopes":["a","b"],"connection_id":"c8"})",
                          R"(/settings/connections/slack/complete_oauth {"state":"s2","code":"code-1"})",
                          R"(/settings/connections/github/start_device_flow {"friendly_name":"GitHub","server_url":"https://gh.example/mcp"})",
                          R"(/settings/connections/github/poll_device_flow {"device_code":"dc"})",
                          R"(/settings/connections/github/poll_device_flow {"device_code":"dc"})",
                      }));
}

} // namespace
} // namespace nuvlo::testing
