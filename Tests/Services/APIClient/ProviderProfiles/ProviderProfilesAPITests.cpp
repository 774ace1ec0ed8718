// The provider-profile operations against the stand-in backend: where each revision travels, what
// the bodies hold, and how refusals and malformed catalogues fail.
#include <gtest/gtest.h>

#include "Platform/JSON/DecodingError.h"
#include "Services/APIClient/ProviderProfiles/ProviderProfilesAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using ProviderProfilesAPITests = BackendClientTest;

const std::string kSummary =
    R"({"id":"p1","display_name":"Coder","status":"enabled","capability_state":"unknown","routing_hints":[],"revision":4,)"
    R"("has_observed_capabilities":false,"active_workspace_grants":[],"is_structurally_valid":true,"created_at":"c","updated_at":"u")";
const std::string kProfile = kSummary + R"(,"launch_argv":["coder"],"environment_allowlist":[]})";

std::vector<std::string> sentRequestLines(const StandInBackend& backend)
{
    std::vector<std::string> sent;
    for (const auto& request : backend.requests())
        if (request.path != "/health")
            sent.push_back(request.method + " " + request.target + " " + request.body);
    return sent;
}

TEST_F(ProviderProfilesAPITests, TheCatalogueDecodesWholeOrNotAtAll)
{
    const auto lacksFlag = R"({"id":"p2","display_name":"B","status":"enabled","capability_state":"unknown","routing_hints":[],)"
                           R"("revision":1,"active_workspace_grants":[],"is_structurally_valid":true,"created_at":"c","updated_at":"u"})";
    backend->script("GET", "/settings/provider-profiles",
                    {ScriptedAnswer::json(200, R"({"profiles":[]})"),
                     ScriptedAnswer::json(200, R"({"profiles":[)" + kSummary + R"(,"description":null}]})"),
                     ScriptedAnswer::json(200, R"({"profiles":[)" + kSummary + "}," + lacksFlag + "]}"),
                     ScriptedAnswer::json(200, R"({"items":[]})")});
    EXPECT_TRUE(run(listProviderProfiles(client())).value().empty());
    const auto one = run(listProviderProfiles(client())).value();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].revision, 4);
    EXPECT_FALSE(one[0].description);
    for (const std::string path : {"profiles[1].has_observed_capabilities", "profiles"}) {
        auto task = run(listProviderProfiles(client()));
        ASSERT_TRUE(task.failureAs<json::DecodingError>()) << failure(task);
        EXPECT_EQ(failure(task).rfind(path + ":", 0), 0u) << failure(task);
    }
}

TEST_F(ProviderProfilesAPITests, RevisionsTravelInTheBodyOrTheQueryAsEachOperationSays)
{
    const auto profile = ScriptedAnswer::json(200, kProfile);
    backend->script("", "/settings/provider-profiles", {profile});
    backend->script("GET", "/settings/provider-profiles/{id}", {profile});
    backend->script("PUT", "/settings/provider-profiles/{id}", {profile});
    backend->script("POST", "/settings/provider-profiles/{id}/{action}", {profile});
    backend->script("DELETE", "/settings/provider-profiles/{id}", {ScriptedAnswer::json(204, "")});
    backend->script("DELETE", "/settings/provider-profiles/{id}/workspace-grants/{grant}", {ScriptedAnswer::json(204, "")});
    const ProviderProfileConfigurationRequest bare{.displayName = "Coder"};
    const ProviderProfileConfigurationRequest full{.displayName = "Coder", .launchArgv = {"coder", "--stdio"},
                                                   .environmentAllowlist = {"PATH"}, .authenticationMethodId = "api_key",
                                                   .description = "D", .routingHints = {"code"}};

    EXPECT_EQ(run(getProviderProfileConfiguration(client(), "p1")).value().launchArgv, std::vector<std::string>{"coder"});
    run(createProviderProfile(client(), bare)).value();
    EXPECT_EQ(run(updateProviderProfile(client(), "p1", 4, full)).value().revision, 4);
    run(setProviderProfileStatus(client(), "p1", 5, false)).value();
    run(setProviderProfileStatus(client(), "p1", 6, true)).value();
    run(removeProviderProfile(client(), "p", 0)).value();
    run(revokeWorkspaceGrant(client(), "p/1", "g#2", 3)).value();
    EXPECT_EQ(sentRequestLines(*backend),
              (std::vector<std::string>{
                  "GET /settings/provider-profiles/p1 ",
                  R"(POST /settings/provider-profiles {"display_name":"Coder","launch_argv":[],"environment_allowlist":[],"routing_hints":[]})",
                  R"(PUT /settings/provider-profiles/p1 {"expected_revision":4,"display_name":"Coder","launch_argv":["coder","--stdio"],)"
                  R"("environment_allowlist":["PATH"],"authentication_method_id":"api_key","description":"D","routing_hints":["code"]})",
                  R"(POST /settings/provider-profiles/p1/disable {"expected_revision":5})",
                  R"(POST /settings/provider-profiles/p1/enable {"expected_revision":6})",
                  "DELETE /settings/provider-profiles/p?expected_revision=0 ",
                  "DELETE /settings/provider-profiles/p%2F1/workspace-grants/g%232?expected_revision=3 ",
              }));
}

TEST_F(ProviderProfilesAPITests, ARefusalReportsOnlyTheStatus)
{
    const auto stale = ScriptedAnswer::json(409, R"({"detail":"Revision 4 is stale."})");
    backend->script("", "/settings/provider-profiles", {stale});
    backend->script("GET", "/settings/provider-profiles/{id}", {stale});
    backend->script("PUT", "/settings/provider-profiles/{id}", {stale});
    backend->script("DELETE", "/settings/provider-profiles/{id}", {stale});
    backend->script("POST", "/settings/provider-profiles/{id}/{action}", {stale});
    backend->script("DELETE", "/settings/provider-profiles/{id}/workspace-grants/{grant}", {stale});
    const std::string message = "The Nuvlo backend returned an error (HTTP 409).";
    EXPECT_EQ(failure(run(listProviderProfiles(client()))), message);
    EXPECT_EQ(failure(run(getProviderProfileConfiguration(client(), "p1"))), message);
    EXPECT_EQ(failure(run(createProviderProfile(client(), {.displayName = "C"}))), message);
    EXPECT_EQ(failure(run(updateProviderProfile(client(), "p1", 4, {.displayName = "C"}))), message);
    EXPECT_EQ(failure(run(setProviderProfileStatus(client(), "p1", 4, true))), message);
    EXPECT_EQ(failure(run(removeProviderProfile(client(), "p1", 4))), message);
    EXPECT_EQ(failure(run(revokeWorkspaceGrant(client(), "p1", "g1", 2))), message);

    const auto sentBefore = backend->requestCount();
    for (const std::string id : {"", ".", ".."}) {
        EXPECT_EQ(failure(run(removeProviderProfile(client(), id, 1))), "Could not build a valid request URL.");
        EXPECT_EQ(failure(run(revokeWorkspaceGrant(client(), "p1", id, 1))), "Could not build a valid request URL.");
        EXPECT_EQ(failure(run(setProviderProfileStatus(client(), id, 1, false))), "Could not build a valid request URL.");
    }
    EXPECT_EQ(backend->requestCount(), sentBefore);
}

} // namespace
} // namespace nuvlo::testing
