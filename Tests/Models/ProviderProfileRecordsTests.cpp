// The provider-profile records: the catalogue row, the whole profile, and the bodies that change them.
#include <unordered_set>

#include <gtest/gtest.h>

#include "Models/ProviderProfileConfiguration.h"
#include "Models/ProviderProfileConfigurationRequest.h"
#include "Models/WorkspaceGrantCreateRequest.h"
#include "Models/WorkspaceGrantUpdateRequest.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

const std::string kGrant =
    R"({"id":"g1","canonical_workspace_root":"/Users/me/code","status":"active","workspace_label":"Code",)"
    R"("description":"Work","routing_hints":["swift"],"revision":3})";

const std::string kSummary =
    R"({"id":"p1","display_name":"Local coder","status":"enabled","capability_state":"observed","description":"Runs",)"
    R"("routing_hints":["code"],"revision":7,"has_observed_capabilities":true,"active_workspace_grants":[)" + kGrant +
    R"(],"is_structurally_valid":false,"validation_error":"argv empty","created_at":"c","updated_at":"u"})";

const std::string kConfiguration =
    kSummary.substr(0, kSummary.size() - 1) +
    R"(,"launch_argv":["coder","--stdio"],"environment_allowlist":["PATH"],"authentication_method_id":"api_key"})";

TEST(ProviderProfileRecords, RowsAndProfilesRoundTripInTheirOrder)
{
    EXPECT_EQ(roundTrip<ProviderProfileSummary>(kSummary), kSummary);
    EXPECT_EQ(roundTrip<ProviderProfileConfiguration>(kConfiguration), kConfiguration);
    EXPECT_EQ(roundTrip<ProviderProfileWorkspaceGrantSummary>(kGrant), kGrant);

    const auto sparse = replaced(replaced(kConfiguration, R"("description":"Runs")", R"("description":null)"),
                                 R"(,"validation_error":"argv empty")");
    const auto profile = json::decodeJSON<ProviderProfileConfiguration>(sparse);
    EXPECT_FALSE(profile.description || profile.validationError);
    EXPECT_EQ(json::encodeJSON(profile).find("description\":null"), std::string::npos);
    EXPECT_EQ(profile.launchArgv, (std::vector<std::string>{"coder", "--stdio"}));
    EXPECT_EQ(profile.activeWorkspaceGrants.at(0).revision, 3);
}

TEST(ProviderProfileRecords, EveryFieldCountsForEqualityAndHash)
{
    const auto profile = json::decodeJSON<ProviderProfileConfiguration>(kConfiguration);
    auto ownField = profile;
    ownField.environmentAllowlist.clear();
    auto rowField = profile;
    rowField.revision = 8;
    auto grantField = profile;
    grantField.activeWorkspaceGrants[0].workspaceLabel = "Other";
    const std::unordered_set<ProviderProfileConfiguration> set = {profile, ownField, rowField, grantField,
                                                                  json::decodeJSON<ProviderProfileConfiguration>(kConfiguration)};
    EXPECT_EQ(set.size(), 4u);
    EXPECT_NE(ownField, profile);
    EXPECT_NE(rowField, profile);
}

TEST(ProviderProfileRecords, AMissingRequiredKeyFailsAtItsPath)
{
    const std::vector<std::tuple<RecordDecoder, std::string, std::string>> cases = {
        {RecordDecoder::of<ProviderProfileSummary>(), replaced(kSummary, R"("has_observed_capabilities":true,)"),
         "has_observed_capabilities"},
        {RecordDecoder::of<ProviderProfileConfiguration>(), replaced(kConfiguration, R"("environment_allowlist":["PATH"],)"),
         "environment_allowlist"},
        {RecordDecoder::of<ProviderProfileConfiguration>(), replaced(kConfiguration, R"("created_at":"c",)"), "created_at"},
        {RecordDecoder::of<ProviderProfileSummary>(), replaced(kSummary, R"("revision":3)", R"("revision":"3")"),
         "active_workspace_grants[0].revision"},
        {RecordDecoder::of<ProviderProfileWorkspaceGrantSummary>(), replaced(kGrant, R"("routing_hints":["swift"],)"),
         "routing_hints"},
    };
    for (const auto& [decoder, body, path] : cases)
        EXPECT_EQ(failurePath(decoder, body), path) << body;
}

TEST(ProviderProfileRecords, RequestBodiesWriteEmptyListsAndLeaveAbsentFieldsOut)
{
    EXPECT_EQ(json::encodeJSON(ProviderProfileConfigurationRequest{.displayName = "Coder"}),
              R"({"display_name":"Coder","launch_argv":[],"environment_allowlist":[],"routing_hints":[]})");
    EXPECT_EQ(json::encodeJSON(ProviderProfileConfigurationRequest{.displayName = "Coder", .launchArgv = {"coder"},
                                                                   .authenticationMethodId = "oauth", .description = "D"}),
              R"({"display_name":"Coder","launch_argv":["coder"],"environment_allowlist":[],"authentication_method_id":"oauth",)"
              R"("description":"D","routing_hints":[]})");
    EXPECT_EQ(json::encodeJSON(WorkspaceGrantCreateRequest{.canonicalWorkspaceRoot = "/Users/me/code", .workspaceLabel = "Code"}),
              R"({"canonical_workspace_root":"/Users/me/code","workspace_label":"Code","routing_hints":[]})");
    EXPECT_EQ(json::encodeJSON(WorkspaceGrantUpdateRequest{.expectedRevision = 0, .workspaceLabel = "Code", .description = "W"}),
              R"({"expected_revision":0,"workspace_label":"Code","description":"W","routing_hints":[]})");
}

} // namespace
} // namespace nuvlo::testing
