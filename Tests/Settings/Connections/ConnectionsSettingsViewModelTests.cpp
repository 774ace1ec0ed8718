// The connections view model's loads, the Gmail mechanism and the row replacement, against the
// stand-in backend.
#include "ConnectionsViewModelTest.h"

#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Platform/UserDefaults.h"

#include <map>

namespace nuvlo::testing {
namespace {

constexpr const char* gmailTransportPath = "/settings/connections/gmail_transport";

ScriptedAnswer gmailState(const std::string& effective, bool pinned)
{
    return jsonAnswer(boost::json::object{{"saved", effective}, {"effective", effective}, {"pinned_by_environment", pinned}});
}

std::vector<std::string> rowIds(const ConnectionsSettingsViewModel& model)
{
    std::vector<std::string> ids;
    for (const auto& row : model.state().connections)
        ids.push_back(row.id);
    return ids;
}

class ConnectionsSettingsViewModelTests : public ConnectionsViewModelTest {};

TEST_F(ConnectionsSettingsViewModelTests, AFreshModelShowsNothingLoadedAndEachChangeIsAnnouncedFirst)
{
    model = ConnectionsSettingsViewModel::make(client(), tokens);
    const auto& state = model->state();
    EXPECT_TRUE(state.connections.empty() && state.starterServers.empty() && state.callLogEntries.empty());
    EXPECT_EQ(state.gmailTransport, "direct");
    EXPECT_FALSE(state.gmailTransportPinnedByEnvironment || state.isLoading || state.isAddingConnection || state.isLoadingCallLog
                 || state.isPollingGitHubDeviceFlow);
    EXPECT_FALSE(state.errorMessage || state.statusMessage || state.pendingFlowFriendlyName || state.githubDeviceFlow);

    std::vector<std::size_t> rowsWhenAnnounced;
    const auto subscription = model->objectWillChange.subscribe([&] { rowsWhenAnnounced.push_back(model->state().connections.size()); });
    model->replaceConnection(json::decode<MCPConnection>(connectionRow("c1", "Files")));
    EXPECT_EQ(rowsWhenAnnounced, std::vector<std::size_t>{0}) << "one announcement, before the change";
    EXPECT_EQ(rowIds(*model), std::vector<std::string>{"c1"});
}

TEST_F(ConnectionsSettingsViewModelTests, TheFirstLoadFillsTheParts_AFailingListKeepsItsRowsAndOtherFailuresSayNothing)
{
    backend->script("GET", connectionsListPath, {connectionList({connectionRow("c1", "Files"), connectionRow("c2", "Mail")}),
                                             ScriptedAnswer::json(500, "{}")});
    backend->script("GET", "/settings/connections/starter_servers", {ScriptedAnswer::json(500, "{}")});
    backend->script("GET", "/settings/connections/call_log",
                    {jsonAnswer(boost::json::object{{"entries", boost::json::array{boost::json::object{
                                                                    {"id", "l1"}, {"connection_id", "c1"}, {"server_url", "https://x"},
                                                                    {"tool_name", "read"}, {"result_classification", "ok"},
                                                                    {"started_at", "2024-05-06T10:00:00Z"}}}}})});
    backend->script("GET", gmailTransportPath, {gmailState("mcp", true)});
    auto& model = makeModel();
    EXPECT_EQ(rowIds(model), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_TRUE(model.state().starterServers.empty());
    EXPECT_EQ(model.state().callLogEntries.size(), 1u);
    EXPECT_EQ(requestsTo("/settings/connections/call_log").at(0).target, "/settings/connections/call_log?limit=50");
    EXPECT_EQ(model.state().gmailTransport, "mcp");
    EXPECT_TRUE(model.state().gmailTransportPinnedByEnvironment);
    EXPECT_EQ(model.state().errorMessage, std::nullopt) << "the starter servers fail silently";

    run(model.loadConnections()).value();
    EXPECT_EQ(rowIds(model), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(model.state().errorMessage, "Failed to load connections: The Nuvlo backend returned an error (HTTP 500).");
    EXPECT_FALSE(model.state().isLoading);
}

TEST_F(ConnectionsSettingsViewModelTests, ARowReplacesItsNamesakeInPlaceOrGoesLast)
{
    backend->script("GET", connectionsListPath, {connectionList({connectionRow("c1", "Files"), connectionRow("c2", "Mail")})});
    auto& model = makeModel();
    model.replaceConnection(json::decode<MCPConnection>(connectionRow("c1", "Renamed")));
    model.replaceConnection(json::decode<MCPConnection>(connectionRow("c3", "New")));
    EXPECT_EQ(rowIds(model), (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(model.state().connections.front().friendlyName, "Renamed");
}

TEST_F(ConnectionsSettingsViewModelTests, ToolRefreshesReportTheCountOrTheFailure)
{
    backend->script("GET", connectionsListPath, {connectionList({connectionRow("c1", "Files")})});
    auto& model = makeModel();
    backend->script("GET", "/settings/connections/c1/tools", {jsonAnswer(connectionRow("c1", "Files", 0)), ScriptedAnswer::json(502, "{}")});
    run(model.refreshTools(model.state().connections.front())).value();
    EXPECT_EQ(model.state().statusMessage, "Refreshed tool catalog: 0 tools for Files.");
    run(model.refreshTools(model.state().connections.front())).value();
    EXPECT_EQ(model.state().errorMessage, "Could not refresh Files tools: The Nuvlo backend returned an error (HTTP 502).");
    EXPECT_EQ(model.state().statusMessage, "Refreshed tool catalog: 0 tools for Files.") << "the status text stays";
}

TEST_F(ConnectionsSettingsViewModelTests, GmailMechanismChoices)
{
    struct Case {
        const char* name;
        std::string transport;
        bool pinned;
        bool firstRefreshFails;
        std::vector<std::string> refreshed;
        std::optional<std::string> error;
        std::optional<std::string> status;
    };
    const std::string pinText = "Saved, but the NUVLO_GMAIL_TRANSPORT environment variable is set, so it still decides which "
                                "mechanism Gmail uses.";
    const std::vector<Case> cases = {
        {"another case", "MCP", false, false, {}, "Unknown Gmail connection mechanism.", std::nullopt},
        {"pinned", "mcp", true, false, {}, std::nullopt, pinText},
        {"direct", "direct", false, false, {"m1", "m2"}, std::nullopt, "Gmail now uses the Gmail API directly."},
        {"hosted", "mcp", false, false, {"m1", "m2"}, std::nullopt, "Gmail now uses Google's hosted Gmail MCP server."},
        {"first refresh fails", "direct", false, true, {"m1"},
         "Could not refresh Mail tools: The Nuvlo backend returned an error (HTTP 500).", std::nullopt},
    };
    const auto mailRow = [](const std::string& id, const std::string& name) {
        return connectionRow(id, name, 1, {{"server_url", "https://mail.example.net/" + id}});
    };
    headless.userDefaults->standard()->set(ConnectionsSettingsViewModel::gmailHostedServerHostKey, "mail.example.net");
    const auto requestCount = [this](const std::string& method, const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : requestsTo(path))
            count += request.method == method;
        return count;
    };
    backend->script("GET", connectionsListPath, {connectionList({mailRow("m1", "Mail"), connectionRow("c1", "Files"), mailRow("m2", "Mail 2")})});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->script("PUT", gmailTransportPath, {gmailState(c.transport, c.pinned)});
        for (const std::string id : {"m1", "m2"})
            backend->script("GET", "/settings/connections/" + id + "/tools",
                            {c.firstRefreshFails ? ScriptedAnswer::json(500, "{}") : jsonAnswer(mailRow(id, "Mail"))});
        auto& model = makeModel();
        std::map<std::string, std::size_t> refreshesBefore;
        for (const std::string id : {"m1", "m2", "c1"})
            refreshesBefore[id] = requestCount("GET", "/settings/connections/" + id + "/tools");
        const auto writesBefore = requestCount("PUT", gmailTransportPath);
        run(model.setGmailTransport(c.transport)).value();

        std::vector<std::string> refreshed;
        for (const std::string id : {"m1", "m2", "c1"})
            if (requestCount("GET", "/settings/connections/" + id + "/tools") > refreshesBefore[id])
                refreshed.push_back(id);
        EXPECT_EQ(refreshed, c.refreshed);
        EXPECT_EQ(requestCount("PUT", gmailTransportPath) - writesBefore, c.error == "Unknown Gmail connection mechanism." ? 0u : 1u);
        EXPECT_EQ(model.state().errorMessage, c.error);
        EXPECT_EQ(model.state().statusMessage, c.status);
    }
}

TEST_F(ConnectionsSettingsViewModelTests, AMechanismThatCannotBeSavedKeepsTheOneShown)
{
    backend->script("PUT", gmailTransportPath, {ScriptedAnswer::json(503, "{}")});
    auto& model = makeModel();
    run(model.setGmailTransport("mcp")).value();
    EXPECT_EQ(model.state().gmailTransport, "direct");
    EXPECT_EQ(model.state().errorMessage,
              "Could not change the Gmail connection mechanism: The Nuvlo backend returned an error (HTTP 503).");
    EXPECT_EQ(bodiesTo(gmailTransportPath).back(), R"({"transport":"mcp"})");
}

} // namespace
} // namespace nuvlo::testing
