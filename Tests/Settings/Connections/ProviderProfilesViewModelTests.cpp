// The provider-profile view model against the stand-in: the list, the two change frames with their
// reloads and texts, and the revisions that go with each change.
#include "ConnectionsViewModelTest.h"

#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {
namespace {

constexpr const char* profileListPath = "/settings/provider-profiles";

boost::json::object summaryRow(const std::string& id, std::int64_t revision, std::string name = "")
{
    return {{"id", id},
            {"display_name", name.empty() ? "Agent " + id : name},
            {"status", "disabled"},
            {"capability_state", "unknown"},
            {"routing_hints", boost::json::array{}},
            {"revision", revision},
            {"has_observed_capabilities", false},
            {"active_workspace_grants", boost::json::array{}},
            {"is_structurally_valid", true},
            {"created_at", "c"},
            {"updated_at", "u"}};
}

ScriptedAnswer configurationAnswer(const std::string& id, std::int64_t revision, std::string name = "")
{
    auto row = summaryRow(id, revision, std::move(name));
    row["launch_argv"] = boost::json::array{"/bin/agent"};
    row["environment_allowlist"] = boost::json::array{};
    return jsonAnswer(row);
}

ScriptedAnswer summaries(std::vector<boost::json::object> rows)
{
    boost::json::array list;
    for (auto& row : rows)
        list.push_back(std::move(row));
    return jsonAnswer(boost::json::object{{"profiles", std::move(list)}});
}

class ProviderProfilesViewModelTests : public ConnectionsViewModelTest {
protected:
    ProviderProfilesViewModelTests()
    {
        backend->script("GET", profileListPath, {summaries({summaryRow("p1", 7), summaryRow("p2", 1)})});
        makeProfiles();
    }

    const ProviderProfilesViewModel::State& state() const { return profiles->state(); }
    ProviderProfileSummary row(std::size_t index) const { return state().profiles.at(index); }
    std::vector<std::string> ids() const
    {
        std::vector<std::string> ids;
        for (const auto& profile : state().profiles)
            ids.push_back(profile.id + "@" + std::to_string(profile.revision));
        return ids;
    }
};

TEST_F(ProviderProfilesViewModelTests, AnAnsweredProfileReplacesItsRowInPlaceOrGoesLastWithoutAReload)
{
    EXPECT_EQ(ids(), (std::vector<std::string>{"p1@7", "p2@1"}));
    backend->script("POST", profileListPath, {configurationAnswer("p3", 1)});
    backend->script("POST", profileListPath + std::string("/p1/enable"), {configurationAnswer("p1", 8)});
    const auto loads = requestsTo(profileListPath).size();
    EXPECT_TRUE(run(profiles->createProfile({"Agent", {"/bin/agent"}, {}, {}, {}, {}})).value());
    EXPECT_EQ(state().statusMessage, "Provider profile added and left disabled.");
    EXPECT_TRUE(run(profiles->setProfileEnabled(row(0), true)).value());
    EXPECT_EQ(state().statusMessage, "Agent p1 is enabled.");
    EXPECT_EQ(json::parse(bodiesTo(profileListPath + std::string("/p1/enable")).at(0)), json::parse(R"({"expected_revision":7})"));
    EXPECT_EQ(ids(), (std::vector<std::string>{"p1@8", "p2@1", "p3@1"}));
    EXPECT_EQ(requestsTo(profileListPath).size(), loads + 1) << "only the create's POST";
    EXPECT_FALSE(state().isMutating || state().errorMessage);
}

TEST_F(ProviderProfilesViewModelTests, ARefusedChangeKeepsItsTextThroughAGoodReloadAndABadReloadSaysSo)
{
    backend->script("PUT", profileListPath + std::string("/p1"), {ScriptedAnswer::json(409, "{}")});
    backend->script("GET", profileListPath, {summaries({summaryRow("p1", 9)}), ScriptedAnswer::json(500, "{}")});
    EXPECT_FALSE(run(profiles->updateProfile(row(0), {"Renamed", {"/bin/agent"}, {}, {}, {}, {}})).value());
    EXPECT_EQ(state().errorMessage, "Provider profile update failed: The Nuvlo backend returned an error (HTTP 409).");
    EXPECT_EQ(ids(), std::vector<std::string>{"p1@9"}) << "the list as the backend has it now";
    EXPECT_FALSE(state().statusMessage || state().isMutating);

    EXPECT_FALSE(run(profiles->updateProfile(row(0), {"Renamed", {"/bin/agent"}, {}, {}, {}, {}})).value());
    EXPECT_EQ(state().errorMessage, "Failed to load provider profiles: The Nuvlo backend returned an error (HTTP 500).");
    EXPECT_EQ(ids(), std::vector<std::string>{"p1@9"});
}

TEST_F(ProviderProfilesViewModelTests, AnUndecodableAnswerFailsTheChangeWithTheDecodersText)
{
    backend->script("POST", profileListPath, {ScriptedAnswer::json(200, R"({"id":"p3"})")});
    EXPECT_FALSE(run(profiles->createProfile({"Agent", {"/bin/agent"}, {}, {}, {}, {}})).value());
    ASSERT_TRUE(state().errorMessage);
    EXPECT_TRUE(state().errorMessage->starts_with("Provider profile update failed: ")) << *state().errorMessage;
    EXPECT_NE(state().errorMessage->find("display_name"), std::string::npos) << *state().errorMessage;
    EXPECT_EQ(ids(), (std::vector<std::string>{"p1@7", "p2@1"})) << "nothing is partly applied";
}

TEST_F(ProviderProfilesViewModelTests, GrantChangesAndRemovalsReloadThenSayWhatHappened)
{
    ProviderProfileWorkspaceGrantSummary grant{"g1", "/w", "active", "Repo", std::nullopt, {}, 4};
    const std::string grants = profileListPath + std::string("/p1/workspace-grants");
    backend->script("POST", grants, {jsonAnswer(boost::json::object{{"id", "g2"}, {"canonical_workspace_root", "/x"}, {"status", "active"},
                                                                    {"workspace_label", "X"}, {"routing_hints", boost::json::array{}},
                                                                    {"revision", 1}})});
    backend->script("PUT", grants + "/g1", {ScriptedAnswer::json(200, R"({"broken":true})")});
    backend->script("DELETE", grants + "/g1", {ScriptedAnswer::json(200, "{}")});
    backend->script("DELETE", profileListPath + std::string("/p2"), {ScriptedAnswer::json(500, "{}")});
    backend->script("GET", profileListPath, {summaries({summaryRow("p1", 8)}), ScriptedAnswer::json(500, "{}"), summaries({summaryRow("p1", 8)})});

    EXPECT_TRUE(run(profiles->createWorkspaceGrant(row(0), {"/x", "X", std::nullopt, {"code"}})).value());
    EXPECT_EQ(json::parse(bodiesTo(grants).at(0)), json::parse(R"({"canonical_workspace_root":"/x","workspace_label":"X","routing_hints":["code"]})"));
    EXPECT_EQ(state().statusMessage, "Authorized X for Agent p1.");
    EXPECT_EQ(ids(), std::vector<std::string>{"p1@8"}) << "the list is the reload's";

    EXPECT_TRUE(run(profiles->revokeWorkspaceGrant(row(0), grant)).value());
    EXPECT_EQ(requestsTo(grants + "/g1").back().target, "/settings/provider-profiles/p1/workspace-grants/g1?expected_revision=4");
    EXPECT_EQ(state().statusMessage, "Revoked Repo. No local files were deleted.");
    EXPECT_EQ(state().errorMessage, "Failed to load provider profiles: The Nuvlo backend returned an error (HTTP 500).")
        << "a success whose reload failed shows both";

    EXPECT_FALSE(run(profiles->updateWorkspaceGrant(row(0), grant, {99, "Repo 2", std::nullopt, {}})).value());
    const auto sent = requestsTo(grants + "/g1").back();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(json::parse(sent.body).at("expected_revision"), 4) << "the grant's own revision";
    EXPECT_TRUE(state().errorMessage->starts_with("Workspace authorization update failed: ")) << *state().errorMessage;

    ProviderProfileSummary second;
    second.id = "p2";
    second.displayName = "Agent p2";
    second.revision = 1;
    EXPECT_FALSE(run(profiles->removeProfile(second)).value());
    EXPECT_EQ(state().errorMessage, "Could not remove Agent p2: The Nuvlo backend returned an error (HTTP 500).");
}

TEST_F(ProviderProfilesViewModelTests, AConfigurationLoadLeavesTheListAlone)
{
    backend->script("GET", profileListPath + std::string("/p2"), {configurationAnswer("p2", 1)});
    const auto configuration = run(profiles->loadProfileConfiguration(row(1))).value();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->launchArgv, std::vector<std::string>{"/bin/agent"});
    EXPECT_EQ(ids(), (std::vector<std::string>{"p1@7", "p2@1"}));
    EXPECT_FALSE(state().isLoading || state().isMutating || state().statusMessage);
}

} // namespace
} // namespace nuvlo::testing
