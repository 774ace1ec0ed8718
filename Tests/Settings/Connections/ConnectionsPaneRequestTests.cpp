// The settings window's provider-profile, workspace-grant, reconnect and token requests of the
// connections pane, called as the pane's callbacks will call them, against the stand-in; the test
// reads what the pane's page object receives and answers the sheets and the folder panel.
#include <filesystem>

#include "../SettingsShellTest.h"
#include "Models/ProviderProfileConfigurationRequest.h"
#include "Models/WorkspaceGrantCreateRequest.h"
#include "Models/WorkspaceGrantUpdateRequest.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Settings/Connections/ConnectionsSettingsPane.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view connectionsPage = "nuvloConnectionsSettings";
constexpr const char* profilesPath = "/settings/provider-profiles";

boost::json::object paneProfileRow(const std::string& id, std::int64_t revision, boost::json::array grants = {})
{
    return {{"id", id},
            {"display_name", "Agent " + id},
            {"status", "disabled"},
            {"capability_state", "unknown"},
            {"routing_hints", boost::json::array{}},
            {"revision", revision},
            {"has_observed_capabilities", false},
            {"active_workspace_grants", std::move(grants)},
            {"is_structurally_valid", true},
            {"created_at", "c"},
            {"updated_at", "u"}};
}

boost::json::object paneGrantRow(const std::string& id, std::int64_t revision)
{
    return {{"id", id}, {"canonical_workspace_root", "/w"}, {"status", "active"}, {"workspace_label", "Repo"},
            {"routing_hints", boost::json::array{}}, {"revision", revision}};
}

ScriptedAnswer profileList(std::vector<boost::json::object> rows)
{
    boost::json::array list;
    for (auto& row : rows)
        list.push_back(std::move(row));
    return ScriptedAnswer::json(200, json::write(boost::json::object{{"profiles", std::move(list)}}));
}

ProviderProfileConfigurationRequest agentConfiguration(std::string name = " Agent ")
{
    return {std::move(name), {"/bin/agent"}, {}, std::nullopt, std::nullopt, {}};
}

class ConnectionsPaneRequests : public SettingsShellTest {
protected:
    ConnectionsPaneRequests()
    {
        backend->script("GET", profilesPath, {profileList({paneProfileRow("p1", 7, {paneGrantRow("g1", 3)})})});
        backend->script("GET", "/settings/connections",
                        {ScriptedAnswer::json(200, R"({"connections":[{"id":"c1","friendly_name":"Files","server_url":"https://f",)"
                                                   R"("enabled":true,"registered_at":"r","tools":[],"auth_kind":"oauth"},)"
                                                   R"({"id":"c2","friendly_name":"Pasted","server_url":"https://p","enabled":true,)"
                                                   R"("registered_at":"r","tools":[]}]})")});
        shell().show();
        drive();
        // The first loads' changes reach the page as one debounced snapshot.
        env.fastForwardBy(std::chrono::milliseconds(200));
        drive();
        events();
    }

    std::vector<boost::json::object> events() { return takeEvents(connectionsPage); }
    // The types of the events since the last look, and the last intent result.
    std::pair<std::vector<std::string>, boost::json::object> answers()
    {
        std::pair<std::vector<std::string>, boost::json::object> seen;
        for (const auto& event : events()) {
            seen.first.emplace_back(event.at("type").as_string());
            if (event.at("type") == "intentResult")
                seen.second = event;
        }
        return seen;
    }
    static boost::json::object result(const std::string& requestId, const std::string& status,
                                      std::optional<std::string> message = std::nullopt)
    {
        boost::json::object expected{{"type", "intentResult"}, {"requestId", requestId}, {"status", status}};
        if (message)
            expected["message"] = *message;
        return expected;
    }
    std::size_t requestCount(const std::string& method, const std::string& path) const
    {
        std::size_t count = 0;
        for (const auto& request : requestsTo(path))
            count += request.method == method;
        return count;
    }
    platform::headless::HeadlessOpenPanel& lastOpenPanel() const
    {
        return *platform->filePanels->openPanels().back();
    }
};

TEST_F(ConnectionsPaneRequests, RefusedRequestsAnswerAtOnceAndSendNothing)
{
    struct Case {
        std::function<void(ConnectionsSettingsPane&)> request;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[](auto& s) { s.performConnectionsUpdateProviderProfile("r", "p1", 6, agentConfiguration()); },
         "This provider profile was changed elsewhere. Reload and try again."},
        {[](auto& s) { s.performConnectionsUpdateProviderProfile("r", "p1", 8, agentConfiguration()); },
         "This provider profile was changed elsewhere. Reload and try again."},
        {[](auto& s) { s.performConnectionsSetProviderProfileEnabled("r", "p9", 7, true); }, "That provider profile no longer exists."},
        {[](auto& s) { s.performConnectionsCreateProviderProfile("r", agentConfiguration("  ")); }, "A display name is required."},
        {[](auto& s) { s.performConnectionsCreateProviderProfile("r", {"A", {" ", "x"}, {}, {}, {}, {}}); },
         "An absolute executable path is required."},
        {[](auto& s) { s.performConnectionsUpdateWorkspaceGrant("r", "p1", "g9", {3, "Repo", {}, {}}); },
         "That workspace authorization no longer exists."},
        {[](auto& s) { s.performConnectionsUpdateWorkspaceGrant("r", "p1", "g1", {2, "Repo", {}, {}}); },
         "This workspace authorization was changed elsewhere. Reload and try again."},
        {[](auto& s) { s.performConnectionsUpdateWorkspaceGrant("r", "p1", "g1", {3, " ", {}, {}}); }, "A workspace label is required."},
        {[](auto& s) { s.performConnectionsCreateWorkspaceGrant("r", "p1", {"/etc", "Etc", {}, {}}); }, "Choose the workspace folder again."},
        {[](auto& s) { s.performConnectionsReplaceToken("r", "c9", " Bearer \n"); }, "A bearer token is required."},
        {[](auto& s) { s.performConnectionsReplaceToken("r", "c9", "tok\r\nX-Injected: yes"); }, "A bearer token is required."},
        {[](auto& s) { s.performConnectionsReplaceToken("r", "c9", "tok"); }, "That connection no longer exists."},
        {[](auto& s) { s.performConnectionsReplaceToken("r", "c1", "tok"); }, "Files signs in through its provider. Use Reconnect instead."},
        {[](auto& s) { s.performConnectionsReconnect("r", "c9"); }, "That connection no longer exists."},
    };
    const auto requestsBefore = backend->requests().size();
    for (const auto& c : cases) {
        c.request(shell().pane<ConnectionsSettingsPane>());
        drive();
        const auto [types, last] = answers();
        EXPECT_EQ(types, std::vector<std::string>{"intentResult"}) << c.message;
        EXPECT_EQ(last, result("r", "error", c.message));
    }
    EXPECT_EQ(backend->requests().size(), requestsBefore);
}

TEST_F(ConnectionsPaneRequests, ARemovalOrRevocationAsksFirstAndAnswersWithoutItsText)
{
    backend->script("DELETE", profilesPath + std::string("/p1"), {ScriptedAnswer::json(200, "{}")});
    backend->script("DELETE", profilesPath + std::string("/p1/workspace-grants/g1"), {ScriptedAnswer::json(200, "{}")});
    platform->alerts->answerNextWith("Cancel");
    shell().pane<ConnectionsSettingsPane>().performConnectionsRevokeWorkspaceGrant("r1", "p1", "g1", 3);
    drive();
    EXPECT_EQ(answers().second, result("r1", "canceled"));
    EXPECT_EQ(requestCount("DELETE", profilesPath + std::string("/p1/workspace-grants/g1")), 0u);
    const auto& asked = *platform->alerts->alerts().back();
    EXPECT_EQ(asked.messageText(), "Revoke Repo?");
    EXPECT_EQ(asked.buttons().at(0).title, "Revoke");

    platform->alerts->answerNextWith("Remove");
    shell().pane<ConnectionsSettingsPane>().performConnectionsRemoveProviderProfile("r2", "p1", 7);
    drive();
    const auto [types, last] = answers();
    EXPECT_EQ(types, (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(last, result("r2", "success"));
    EXPECT_EQ(requestsTo(profilesPath + std::string("/p1")).back().target, "/settings/provider-profiles/p1?expected_revision=7");
    EXPECT_EQ(platform->alerts->alerts().back()->messageText(), "Remove Agent p1?");
}

TEST_F(ConnectionsPaneRequests, ChangesAnswerWithTheSnapshotThenTheStatusOrTheFailure)
{
    backend->script("PUT", profilesPath + std::string("/p1"), {ScriptedAnswer::json(409, R"({"detail":"stale"})")});
    backend->script("GET", profilesPath, {profileList({paneProfileRow("p1", 8)})});
    shell().pane<ConnectionsSettingsPane>().performConnectionsUpdateProviderProfile("r1", "p1", 7, agentConfiguration());
    drive();
    const auto [types, last] = answers();
    EXPECT_EQ(types, (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(last, result("r1", "error", "Provider profile update failed: The Nuvlo backend returned an error (HTTP 409)."));
    EXPECT_EQ(json::parse(requestsTo(profilesPath + std::string("/p1")).at(0).body),
              json::parse(R"({"expected_revision":7,"display_name":" Agent ","launch_argv":["/bin/agent"],"environment_allowlist":[],
                              "routing_hints":[]})"));

    auto configuration = paneProfileRow("p2", 1);
    configuration["launch_argv"] = boost::json::array{"/bin/agent"};
    configuration["environment_allowlist"] = boost::json::array{};
    backend->script("POST", profilesPath, {ScriptedAnswer::json(200, json::write(configuration))});
    shell().pane<ConnectionsSettingsPane>().performConnectionsCreateProviderProfile("r2", agentConfiguration());
    drive();
    EXPECT_EQ(answers().second, result("r2", "success", "Provider profile added and left disabled."));
}

TEST_F(ConnectionsPaneRequests, AFolderReachedThroughALinkIsItsTargetAndOnlyAChosenFolderIsGranted)
{
    const auto folder = home.path() / "Projects" / "repo";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory_symlink(folder, home.path() / "link");
    const auto target = std::filesystem::canonical(folder).string();

    shell().pane<ConnectionsSettingsPane>().performConnectionsChooseWorkspaceFolder("r1", "p1");
    EXPECT_EQ(lastOpenPanel().title(), "Choose Workspace Folder");
    EXPECT_TRUE(lastOpenPanel().canChooseDirectories() && !lastOpenPanel().canChooseFiles());
    lastOpenPanel().choose({FileURL::fromPath((home.path() / "link").string())});
    drive();
    auto seen = events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(boost::json::value(seen[0]), json::parse(json::write(boost::json::object{
                                               {"type", "workspaceFolderChosen"}, {"requestId", "r1"}, {"profileId", "p1"},
                                               {"canonicalWorkspaceRoot", target}})));
    EXPECT_EQ(seen[1], result("r1", "success"));

    backend->script("POST", profilesPath + std::string("/p1/workspace-grants"),
                    {ScriptedAnswer::json(200, json::write(paneGrantRow("g2", 1)))});
    shell().pane<ConnectionsSettingsPane>().performConnectionsCreateWorkspaceGrant("r2", "p1", {target, "Repo", {}, {}});
    drive();
    EXPECT_EQ(answers().second, result("r2", "success", "Authorized Repo for Agent p1."));
    EXPECT_EQ(json::parse(requestsTo(profilesPath + std::string("/p1/workspace-grants")).at(0).body).at("canonical_workspace_root"),
              boost::json::value(target));

    shell().pane<ConnectionsSettingsPane>().performConnectionsCreateWorkspaceGrant("r3", "p2", {target, "Repo", {}, {}});
    drive();
    EXPECT_EQ(answers().second, result("r3", "error", "That provider profile no longer exists."));

    std::filesystem::remove(folder);
    shell().pane<ConnectionsSettingsPane>().performConnectionsCreateWorkspaceGrant("r4", "p1", {target, "Repo", {}, {}});
    drive();
    EXPECT_EQ(answers().second, result("r4", "error", "Choose the workspace folder again.")) << "a folder gone since is refused";
    EXPECT_EQ(requestsTo(profilesPath + std::string("/p1/workspace-grants")).size(), 1u);

    shell().pane<ConnectionsSettingsPane>().performConnectionsChooseWorkspaceFolder("r5", "p1");
    lastOpenPanel().choose({FileURL::fromPath(target)});
    drive();
    seen = events();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].at("type"), "snapshot");
    EXPECT_EQ(seen[0].at("providerProfilesErrorMessage"), "The selected folder no longer exists.");
    EXPECT_TRUE(seen[1].at("canonicalWorkspaceRoot").is_null());
    EXPECT_EQ(seen[1].at("errorMessage"), "The selected folder no longer exists.");
    EXPECT_EQ(seen[2], result("r5", "error", "The selected folder no longer exists."));

    shell().pane<ConnectionsSettingsPane>().performConnectionsChooseWorkspaceFolder("r6", "p7");
    lastOpenPanel().cancel();
    drive();
    seen = events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(boost::json::value(seen[0]), json::parse(R"({"type":"workspaceFolderChosen","requestId":"r6","profileId":"p7",
                                                           "canonicalWorkspaceRoot":null})"));
    EXPECT_EQ(seen[1], result("r6", "canceled"));
}

TEST_F(ConnectionsPaneRequests, AReconnectOfAPastedTokenRowAnswersItsTextAfterASnapshot)
{
    shell().pane<ConnectionsSettingsPane>().performConnectionsReconnect("r1", "c2");
    drive();
    const auto [types, last] = answers();
    EXPECT_EQ(types, (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(last, result("r1", "error", "Pasted uses a pasted token. Replace the token to reconnect."));
}

TEST_F(ConnectionsPaneRequests, AConfigurationLoadAnswersWithTheConfigurationOrTheFailure)
{
    backend->script("GET", profilesPath + std::string("/p1"), {ScriptedAnswer::json(404, "{}")});
    shell().pane<ConnectionsSettingsPane>().performConnectionsLoadProviderProfileConfiguration("r1", "p1");
    drive();
    const auto seen = events();
    ASSERT_EQ(seen.size(), 2u);
    const std::string failure = "Could not load Agent p1: The Nuvlo backend returned an error (HTTP 404).";
    EXPECT_EQ(boost::json::value(seen[0]), json::parse(json::write(boost::json::object{
                                               {"type", "providerProfileConfiguration"}, {"requestId", "r1"},
                                               {"configuration", nullptr}, {"errorMessage", failure}})));
    EXPECT_EQ(seen[1], result("r1", "error", failure));
}

} // namespace
} // namespace nuvlo::testing
