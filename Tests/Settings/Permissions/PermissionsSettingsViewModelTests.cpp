// The command-security model against the stand-in backend: the load in two steps and its
// failures, the count after a load and a refresh, changes with their failure texts, and a
// declined risk confirmation.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Settings/SettingsShellTest.h"
#include "Settings/Permissions/PermissionsSettingsViewModel.h"

namespace nuvlo::testing {
namespace {

constexpr const char* whitelistPath = "/api/v1/agent-tasks/whitelist";
constexpr const char* settingsPath = "/api/v1/agent-tasks/approval/settings";

const std::string settingsBody =
    R"({"approval_mode":"whitelist_only","show_full_command_in_prompt":true,"remember_choice_option":false,
        "auto_approve_read_only":true,"block_dangerous_patterns":true,"whitelisted_count":7})";

std::string entry(const std::string& id)
{
    return R"({"id":")" + id + R"(","pattern":"ls )" + id + R"(","pattern_type":"prefix","description":"",
               "use_count":0,"risk_level":"low"})";
}

std::string listOf(const std::vector<std::string>& ids, std::int64_t total)
{
    std::string patterns;
    for (const auto& id : ids)
        patterns += (patterns.empty() ? "" : ",") + entry(id);
    return R"({"patterns":[)" + patterns + R"(],"total_count":)" + std::to_string(total) + "}";
}

class PermissionsSettingsViewModelTest : public SettingsShellTest {
protected:
    PermissionsSettingsViewModelTest() { run(client().updatePortAndCheckStatus()).value(); }

    void load(std::vector<ScriptedAnswer> settings, std::vector<ScriptedAnswer> whitelist)
    {
        backend->script("GET", settingsPath, std::move(settings));
        backend->script("GET", whitelistPath, std::move(whitelist));
        run(model.loadApprovalData()).value();
    }

    std::vector<std::string> ids() const
    {
        std::vector<std::string> all;
        for (const auto& pattern : model.whitelistPatterns.get())
            all.push_back(pattern.id);
        return all;
    }

    PermissionsSettingsViewModel model{client()};
};

TEST_F(PermissionsSettingsViewModelTest, TheCountIsTheListsAfterALoadAndTheBackendsAfterARefresh)
{
    load({ScriptedAnswer::json(200, settingsBody)}, {ScriptedAnswer::json(200, listOf({"a", "b", "c", "d", "e"}, 7))});
    ASSERT_TRUE(model.approvalSettings.get());
    EXPECT_EQ(model.approvalSettings.get()->whitelistedCount, 5);
    EXPECT_FALSE(model.isLoading.get());
    EXPECT_FALSE(model.errorMessage.get());

    backend->script("POST", whitelistPath, {ScriptedAnswer::json(200, entry("f"))});
    backend->script("GET", whitelistPath, {ScriptedAnswer::json(200, listOf({"a", "b", "c", "d", "e", "f"}, 6))});
    run(model.addWhitelistPattern("ls f", "prefix", "")).value();
    EXPECT_EQ(model.approvalSettings.get()->whitelistedCount, 6);
    const auto sent = requestsTo(whitelistPath);
    const auto added = std::ranges::find(sent, "POST", &RecordedRequest::method);
    ASSERT_NE(added, sent.end());
    EXPECT_EQ(json::parse(added->body),
              json::parse(R"({"pattern":"ls f","pattern_type":"prefix","description":"","risk_level":"low"})"));
}

TEST_F(PermissionsSettingsViewModelTest, AFailedLoadLeavesNoPolicyAndAFailedSettingsReadAsksNoWhitelist)
{
    load({ScriptedAnswer::json(500, "{}")}, {});
    EXPECT_FALSE(model.approvalSettings.get());
    EXPECT_EQ(model.errorMessage.get(),
              "Failed to load command approval settings: The Nuvlo backend returned an error (HTTP 500).");
    EXPECT_TRUE(requestsTo(whitelistPath).empty());

    load({ScriptedAnswer::json(200, settingsBody)}, {ScriptedAnswer::json(200, R"({"patterns":[]})")});
    EXPECT_FALSE(model.approvalSettings.get()) << "the policy read is discarded";
    EXPECT_TRUE(model.whitelistPatterns.get().empty());
    EXPECT_TRUE(model.errorMessage.get()->starts_with("Failed to load command approval settings: "));
    EXPECT_FALSE(model.isLoading.get());
}

TEST_F(PermissionsSettingsViewModelTest, ChangesKeepTheirLocalEffectWhenTheRefreshFailsAndNameTheirFailures)
{
    load({ScriptedAnswer::json(200, settingsBody)}, {ScriptedAnswer::json(200, listOf({"a", "b"}, 2))});

    backend->script("POST", whitelistPath, {ScriptedAnswer::json(200, entry("c")), ScriptedAnswer::json(500, "{}")});
    backend->script("GET", whitelistPath, {ScriptedAnswer::json(500, "{}")});
    run(model.addWhitelistPattern("ls c", "prefix", "")).value();
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(model.errorMessage.get());
    run(model.addWhitelistPattern("ls d", "prefix", "")).value();
    EXPECT_EQ(model.errorMessage.get(), "Failed to add whitelist pattern: The Nuvlo backend returned an error (HTTP 500).");

    const std::string missing = std::string(whitelistPath) + "/zz";
    backend->script("DELETE", missing, {ScriptedAnswer::json(200, "")});
    backend->script("GET", whitelistPath, {ScriptedAnswer::json(200, listOf({"b"}, 1))});
    run(model.removeWhitelistPattern("zz")).value();
    EXPECT_EQ(ids(), std::vector<std::string>{"b"}) << "an id the list lacks still reaches the backend";
    EXPECT_EQ(requestsTo(missing).size(), 1u);

    backend->script("PUT", std::string(whitelistPath) + "/b", {ScriptedAnswer::json(404, "{}")});
    run(model.updateWhitelistPattern("b", "ls", "exact", "")).value();
    EXPECT_TRUE(model.errorMessage.get()->starts_with("Failed to update whitelist pattern: "));
    EXPECT_EQ(ids(), std::vector<std::string>{"b"});
}

TEST_F(PermissionsSettingsViewModelTest, ADeclinedConfirmationKeepsThePolicy)
{
    load({ScriptedAnswer::json(200, settingsBody)}, {ScriptedAnswer::json(200, listOf({}, 0))});
    const auto before = model.approvalSettings.get();
    backend->script("POST", settingsPath,
                    {ScriptedAnswer::json(428, R"({"detail":{"code":"risk_confirmation_required","title":"T","message":"M"}})")});
    alerts->answerNextWith("Cancel");
    UpdateApprovalSettingsRequest change;
    change.approvalMode = "always_approve";
    run(model.updateApprovalSettings(change)).value();
    EXPECT_EQ(model.approvalSettings.get(), before);
    EXPECT_EQ(model.errorMessage.get(), "Failed to update command approval settings: The change was not confirmed.");
}

} // namespace
} // namespace nuvlo::testing
