// The connections pane's state as the page receives it, built from both view models: the empty
// state, a connection's derived values and local-server part, the provider profiles, and the two
// answers of the provider-profile requests.
#include "ConnectionsViewModelTest.h"

#include "Models/ProviderProfileConfiguration.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/WebView.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::testing {
namespace {

constexpr const char* panePageFunction =
    "window.nuvloConnectionsSettings && window.nuvloConnectionsSettings.onEvent(event)";

boost::json::object grantRow()
{
    return {{"id", "g1"},           {"canonical_workspace_root", "/work/a"}, {"status", "active"},
            {"workspace_label", "A"}, {"routing_hints", boost::json::array{"x"}}, {"revision", 3}};
}

boost::json::object profileRow(const std::string& id, boost::json::array grants = {})
{
    return {{"id", id},
            {"display_name", "Agent " + id},
            {"status", "disabled"},
            {"capability_state", "unknown"},
            {"routing_hints", boost::json::array{}},
            {"revision", 7},
            {"has_observed_capabilities", false},
            {"active_workspace_grants", std::move(grants)},
            {"is_structurally_valid", true},
            {"created_at", "2024-05-06T10:00:00Z"},
            {"updated_at", "2024-05-07T10:00:00Z"}};
}

class ConnectionsPaneStateTests : public ConnectionsViewModelTest {
protected:
    ~ConnectionsPaneStateTests() override { DateDisplayPreferenceStore::shared().update(DateDisplayStyle::relative); }

    boost::json::object state() { return ReactConnectionsSettingsWebView::stateEvent(*model, *profiles); }

    // The events the bridge sent, in order.
    std::vector<boost::json::object> sentEvents(platform::headless::HeadlessWebView& view)
    {
        env.runUntilIdle();
        std::vector<boost::json::object> events;
        for (const auto& evaluation : view.pendingEvaluations()) {
            EXPECT_EQ(evaluation.script, panePageFunction);
            events.push_back(evaluation.arguments.at("event").as_object());
            view.completeEvaluation(evaluation.identifier, nullptr);
        }
        return events;
    }
};

TEST_F(ConnectionsPaneStateTests, TwoFreshViewModelsGiveTheEmptyState)
{
    makeModel();
    makeProfiles();
    const auto expected = json::parse(R"({
        "starterServers": [], "connections": [], "callLogEntries": [], "isLoading": false, "isAddingConnection": false,
        "isLoadingCallLog": false, "gmailTransport": "direct", "gmailTransportPinnedByEnvironment": false,
        "dateDisplayStyle": "relative", "errorMessage": null, "statusMessage": null, "pendingFlowFriendlyName": null,
        "githubDeviceFlow": null, "isPollingGitHubDeviceFlow": false, "providerProfiles": [],
        "isLoadingProviderProfiles": false, "isMutatingProviderProfiles": false,
        "providerProfilesStatusMessage": null, "providerProfilesErrorMessage": null})");
    // The fixture's stand-in answers none of the loads: their failure texts are the only difference.
    auto shown = state();
    EXPECT_TRUE(shown.at("errorMessage").is_string());
    EXPECT_TRUE(shown.at("providerProfilesErrorMessage").is_string());
    shown["errorMessage"] = nullptr;
    shown["providerProfilesErrorMessage"] = nullptr;
    EXPECT_EQ(boost::json::value(shown), expected);

    DateDisplayPreferenceStore::shared().update(DateDisplayStyle::absolute);
    env.runUntilIdle();
    EXPECT_EQ(state().at("dateDisplayStyle"), "absolute");
}

TEST_F(ConnectionsPaneStateTests, AConnectionRowDerivesItsAuthKindAndReportsOnlyWhetherItsSecretsAreSaved)
{
    const auto localServer = json::parse(R"({
        "command_summary": "node server.js", "secret_env": ["API_KEY", "OTHER"],
        "companion": {"command_summary": "helper", "start_with_nuvlo": true, "secret_env": ["API_KEY"], "status": "running",
                      "log_tail": "", "restart_count": 2, "health_phase": "ready"},
        "install": {"phase": "ready", "message": "Ready", "ready": true, "active": false, "can_install": false,
                    "requirements": [{"name": "node", "reason": "runs it", "for_method": "npm"}],
                    "artifacts": [{"name": "model", "expects": "file", "ready": true, "sources": ["https://x"]}]}})");
    backend->script("GET", "/settings/connections",
                    {connectionList({connectionRow("c1", "Files", 1), connectionRow("c2", "Local", 0, {{"local_server", localServer},
                                                                                                      {"auth_kind", "oauth"}})})});
    // Another connection's value, and an entry without an access value, count as not saved.
    keychain->write("test.vault", R"({"version":2,"connections":{"c2.env.API_KEY":{"access":"secret-value"},
        "c1.env.OTHER":{"access":"elsewhere"},"c2.env.OTHER":{"refresh":"refresh-only"}}})");
    makeModel();
    makeProfiles();

    const auto rows = state().at("connections").as_array();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("authKind"), "manual_token");
    EXPECT_TRUE(rows[0].at("localServer").is_null());
    EXPECT_TRUE(rows[0].at("description").is_null());
    EXPECT_EQ(rows[0].at("tools"), json::parse(R"([{"name":"tool0","description":null,"isReadOnlyHint":true,"policy":"ask"}])"));
    EXPECT_EQ(rows[1].at("authKind"), "oauth");
    const auto& local = rows[1].at("localServer");
    EXPECT_EQ(local.at("secretEnv"), json::parse(R"([{"name":"API_KEY","saved":true},{"name":"OTHER","saved":false}])"));
    EXPECT_EQ(local.at("companion").at("secretEnv"), json::parse(R"([{"name":"API_KEY","saved":true}])"));
    EXPECT_EQ(local.at("companion").at("health"),
              json::parse(R"({"phase":"ready","message":"","actionKind":null,"actionValue":null,"actionExpiresAt":null})"));
    EXPECT_EQ(local.at("companion").at("hasProbe"), false);
    EXPECT_EQ(local.at("install").at("requirements"),
              json::parse(R"([{"name":"node","reason":"runs it","forMethod":"npm","installCommand":null}])"));
    EXPECT_EQ(json::write(state()).find("secret-value"), std::string::npos);
}

TEST_F(ConnectionsPaneStateTests, ACompanionWithoutAHealthPhaseHasNoHealthKey)
{
    const auto localServer = json::parse(R"({"command_summary": "x", "secret_env": [],
        "companion": {"command_summary": "y", "start_with_nuvlo": false, "secret_env": [], "status": "stopped", "log_tail": "t",
                      "restart_count": 0, "has_probe": true, "port": 4100}})");
    backend->script("GET", "/settings/connections", {connectionList({connectionRow("c1", "Local", 0, {{"local_server", localServer}})})});
    makeModel();
    makeProfiles();
    const auto companion = state().at("connections").at(0).at("localServer").at("companion").as_object();
    EXPECT_FALSE(companion.contains("health"));
    EXPECT_EQ(companion.at("hasProbe"), true);
    EXPECT_EQ(companion.at("port"), 4100);
    EXPECT_TRUE(companion.at("fixedPort").is_null());
}

TEST_F(ConnectionsPaneStateTests, ProviderProfilesCarryTheirGrantsAndTheConfigurationAnswerCarriesItsLaunchFields)
{
    backend->script("GET", "/settings/provider-profiles",
                    {jsonAnswer(boost::json::object{{"profiles", boost::json::array{profileRow("p1"), profileRow("p2", {grantRow()})}}})});
    makeModel();
    makeProfiles();
    const auto shown = state().at("providerProfiles").as_array();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].at("activeWorkspaceGrants"), boost::json::array{});
    EXPECT_TRUE(shown[0].at("description").is_null());
    EXPECT_EQ(shown[1].at("activeWorkspaceGrants"),
              json::parse(R"([{"id":"g1","canonicalWorkspaceRoot":"/work/a","status":"active","workspaceLabel":"A",
                               "description":null,"routingHints":["x"],"revision":3}])"));
    EXPECT_EQ(shown[1].at("revision"), 7);

    auto webView = std::static_pointer_cast<platform::headless::HeadlessWebView>(
        headless.webViews->makeWebView(platform::WebViewConfiguration{}));
    const auto bridge = SettingsPaneBridge::make<ReactConnectionsSettingsWebView>(webView);
    auto configurationRow = profileRow("p1");
    configurationRow["launch_argv"] = boost::json::array{"/bin/agent", "--serve"};
    configurationRow["environment_allowlist"] = boost::json::array{};
    bridge->sendProviderProfileConfiguration("r1", json::decode<ProviderProfileConfiguration>(configurationRow), std::nullopt);
    bridge->sendProviderProfileConfiguration("r2", std::nullopt, std::string("Could not load Agent p1: nope"));
    bridge->sendWorkspaceFolderChosen("r3", "p9", std::string("/work/b"), std::nullopt);
    bridge->sendWorkspaceFolderChosen("r4", "p9", std::nullopt, std::string("The selected folder no longer exists."));
    bridge->sendSnapshot(*model, *profiles);
    const auto events = sentEvents(*webView);
    ASSERT_EQ(events.size(), 5u);
    const auto& configuration = events[0].at("configuration").as_object();
    EXPECT_EQ(configuration.size(), 16u);
    EXPECT_EQ(configuration.at("launchArgv"), json::parse(R"(["/bin/agent","--serve"])"));
    EXPECT_TRUE(configuration.at("authenticationMethodId").is_null());
    EXPECT_FALSE(events[0].contains("errorMessage"));
    EXPECT_EQ(boost::json::value(events[1]), json::parse(R"({"type":"providerProfileConfiguration","requestId":"r2",
                                                             "configuration":null,"errorMessage":"Could not load Agent p1: nope"})"));
    EXPECT_EQ(boost::json::value(events[2]),
              json::parse(R"({"type":"workspaceFolderChosen","requestId":"r3","profileId":"p9","canonicalWorkspaceRoot":"/work/b"})"));
    EXPECT_EQ(boost::json::value(events[3]), json::parse(R"({"type":"workspaceFolderChosen","requestId":"r4","profileId":"p9",
                                                             "canonicalWorkspaceRoot":null,
                                                             "errorMessage":"The selected folder no longer exists."})"));
    EXPECT_EQ(events[4].at("type"), "snapshot");
    EXPECT_EQ(events[4].size(), 20u);
    EXPECT_FALSE(events[4].contains("protocolVersion"));
}

} // namespace
} // namespace nuvlo::testing
