// The command-security pane's bridge: each request's required and optional keys, the patch read
// from the page, and the state sent with dates to the second and nulls for what is absent.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Support/BackendClientTest.h"
#include "Settings/Permissions/PermissionsSettingsViewModel.h"
#include "Settings/Permissions/ReactPermissionsCommandSecurityWebView.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

class CommandSecurityBridge : public PlatformTest {
protected:
    CommandSecurityBridge()
    {
        webView = std::static_pointer_cast<platform::headless::HeadlessWebView>(
            platform.webViews->makeWebView(platform::WebViewConfiguration{}));
        bridge = SettingsPaneBridge::make<ReactPermissionsCommandSecurityWebView>(webView);
        bridge->onMalformedIntent = [this](const std::string& type) { heard.push_back("malformed " + type); };
        bridge->onRequestUpdateApprovalSetting = [this](const std::string& id, const PermissionsCommandSecurityPatch& patch) {
            heard.push_back("update " + id);
            patches.push_back(patch);
        };
        bridge->onRequestAddWhitelistPattern = [this](const std::string& id, const std::string& pattern,
                                                      const std::string& type, const std::string& description) {
            heard.push_back("add " + id + "|" + pattern + "|" + type + "|" + description);
        };
        bridge->onRequestUpdateWhitelistPattern = [this](const std::string& id, const std::string& patternId,
                                                         const std::string& pattern, const std::string& type,
                                                         const std::string& description) {
            heard.push_back("edit " + id + "|" + patternId + "|" + pattern + "|" + type + "|" + description);
        };
        bridge->onRequestDeleteWhitelistPattern = [this](const std::string& id, const std::string& patternId) {
            heard.push_back("delete " + id + "|" + patternId);
        };
    }

    void post(boost::json::value body)
    {
        const auto page = FileURL::fromPath((*platform.mainBundle->resourcePath() / "SettingsWebAssets/index.html").string());
        webView->postScriptMessage("nuvloPermissionsCommandSecurityBridge", std::move(body), page, true);
        env.runUntilIdle();
    }

    std::shared_ptr<platform::headless::HeadlessWebView> webView;
    std::shared_ptr<ReactPermissionsCommandSecurityWebView> bridge;
    std::vector<std::string> heard;
    std::vector<PermissionsCommandSecurityPatch> patches;
};

TEST_F(CommandSecurityBridge, EachRequestNeedsItsKeysAndADescriptionMayBeMissing)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"type":"requestAddWhitelistPattern","requestId":"r","pattern":"ls","patternType":"prefix"})", "add r|ls|prefix|"},
        {R"({"type":"requestAddWhitelistPattern","requestId":"r","pattern":"ls","patternType":"prefix","description":7})",
         "add r|ls|prefix|"},
        {R"({"type":"requestAddWhitelistPattern","requestId":"r","pattern":"ls"})", "malformed requestAddWhitelistPattern"},
        {R"({"type":"requestUpdateWhitelistPattern","requestId":"r","id":"w1","pattern":"ls","patternType":"exact","description":"d"})",
         "edit r|w1|ls|exact|d"},
        {R"({"type":"requestUpdateWhitelistPattern","requestId":"r","pattern":"ls","patternType":"exact"})",
         "malformed requestUpdateWhitelistPattern"},
        {R"({"type":"requestDeleteWhitelistPattern","requestId":"r","id":"w1"})", "delete r|w1"},
        {R"({"type":"requestDeleteWhitelistPattern","id":"w1"})", "malformed requestDeleteWhitelistPattern"},
        {R"({"type":"requestUpdateApprovalSetting","requestId":"r"})", "malformed requestUpdateApprovalSetting"},
        {R"({"type":"requestUpdateApprovalSetting","requestId":"r","patch":[]})", "malformed requestUpdateApprovalSetting"},
        {R"({"type":"requestUpdateApprovalSetting","requestId":"r","patch":{"approvalTimeoutSeconds":90.5}})",
         "malformed requestUpdateApprovalSetting"},
        {R"({"type":"somethingElse","requestId":"r"})", "malformed somethingElse"},
    };
    for (const auto& [body, expected] : cases) {
        heard.clear();
        post(json::parse(body));
        EXPECT_EQ(heard, std::vector{expected}) << body;
    }
    heard.clear();
    post("requestDeleteWhitelistPattern");
    post(json::parse(R"({"type":3,"requestId":"r","id":"w1"})"));
    EXPECT_TRUE(heard.empty());
}

TEST_F(CommandSecurityBridge, ThePatchKeepsOnlyValuesOfTheRightKind)
{
    post(json::parse(R"({"type":"requestUpdateApprovalSetting","requestId":"r","patch":{
        "approvalMode":"Always_Approve","safeExecutionMode":"yes","autoApproveReadOnly":1,"modelJudgesCommandSafety":0,
        "blockDangerousPatterns":true,"approvalTimeoutSeconds":90.0,"timeoutBehavior":5,"approvalPresentation":" inline ",
        "showFullCommandInPrompt":true}})"));
    post(json::parse(R"({"type":"requestUpdateApprovalSetting","requestId":"e","patch":{}})"));
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0], (PermissionsCommandSecurityPatch{.approvalMode = "Always_Approve",
                                                           .safeExecutionMode = std::nullopt,
                                                           .autoApproveReadOnly = true,
                                                           .modelJudgesCommandSafety = false,
                                                           .blockDangerousPatterns = true,
                                                           .approvalTimeoutSeconds = 90,
                                                           .timeoutBehavior = std::nullopt,
                                                           .approvalPresentation = " inline "}));
    EXPECT_EQ(patches[1], PermissionsCommandSecurityPatch{}) << "an empty patch is judged by the pane";
}

using CommandSecurityState = BackendClientTest;

TEST_F(CommandSecurityState, TheStateHasNullsForWhatIsAbsentAndDatesToTheSecond)
{
    PermissionsSettingsViewModel model(client());
    EXPECT_EQ(boost::json::serialize(ReactPermissionsCommandSecurityWebView::statePayload(model)),
              R"({"isLoading":false,"error":null,"approvalSettings":null,"whitelistPatterns":[]})");

    model.approvalSettings.set(json::decodeJSON<ExecutionApprovalSettings>(
        R"({"approval_mode":"always_prompt","show_full_command_in_prompt":true,"remember_choice_option":false,
            "auto_approve_read_only":true,"block_dangerous_patterns":false,"whitelisted_count":1})"));
    model.whitelistPatterns.set({json::decodeJSON<WhitelistPattern>(
        R"({"id":"w1","pattern":"ls","pattern_type":"prefix","description":"","added_date":"2024-05-01T12:00:00+02:00",
            "use_count":2,"risk_level":"low"})")});
    model.errorMessage.set("Failed");
    EXPECT_EQ(ReactPermissionsCommandSecurityWebView::statePayload(model), json::parse(R"({
        "isLoading":false,"error":"Failed",
        "approvalSettings":{"approvalMode":"always_prompt","showFullCommandInPrompt":true,"rememberChoiceOption":false,
            "autoApproveReadOnly":true,"modelJudgesCommandSafety":false,"blockDangerousPatterns":false,"whitelistedCount":1,
            "safeExecutionMode":false,"approvalTimeoutSeconds":120,"timeoutBehavior":"wait_forever","approvalPresentation":"popup"},
        "whitelistPatterns":[{"id":"w1","pattern":"ls","patternType":"prefix","description":"","addedDate":"2024-05-01T10:00:00Z",
            "lastUsed":null,"useCount":2,"riskLevel":"low"}]})").as_object());
}

} // namespace
} // namespace nuvlo::testing
