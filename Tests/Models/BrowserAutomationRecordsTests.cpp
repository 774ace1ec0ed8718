#include <gtest/gtest.h>

#include "Models/BrowserAutomationSettingsGetResponse.h"
#include "Models/BrowserAutomationSettingsUpdateResponse.h"
#include "Models/UpdateBrowserAutomationSettingsRequest.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view kSettings =
    R"({"sensitive_fill_policy":"approved_domains","foreground_control_policy":"ask_before_foreground",)"
    R"("default_session_mode":"nuvlo_automation_browser","preferred_user_browser":"system_default",)"
    R"("approved_sensitive_fill_domains":[{"domain":"bank.example","created_at":"2024-05-06 10:00",)"
    R"("last_used":"yesterday","use_count":3,"allow_sensitive_fill":true}],)"
    R"("show_action_highlights":true,"record_browser_action_trace":false,"allow_visual_fallback":true})";

TEST(BrowserAutomationRecords, RoundTripsWriteOnlyWhatIsPresent)
{
    const std::vector<std::pair<std::function<std::string()>, std::string>> cases = {
        {[] { return roundTrip<BrowserAutomationSettings>(kSettings); }, std::string(kSettings)},
        {[] { return roundTrip<BrowserAutomationSettingsGetResponse>(R"({"settings":)" + std::string(kSettings) + "}"); },
         R"({"settings":)" + std::string(kSettings) + "}"},
        {[] {
             return roundTrip<BrowserDomainApproval>(
                 R"({"domain":"a.example","created_at":null,"use_count":0,"allow_sensitive_fill":false,"note":"x"})");
         },
         R"({"domain":"a.example","use_count":0,"allow_sensitive_fill":false})"},
        {[] { return roundTrip<UpdateBrowserAutomationSettingsRequest>(R"({"show_action_highlights":false})"); },
         R"({"show_action_highlights":false})"},
        {[] { return roundTrip<UpdateBrowserAutomationSettingsRequest>("{}"); }, "{}"},
        {[] {
             return roundTrip<UpdateBrowserAutomationSettingsRequest>(
                 R"({"preferred_user_browser":"edge","sensitive_fill_policy":"never","allow_visual_fallback":null})");
         },
         R"({"sensitive_fill_policy":"never","preferred_user_browser":"edge"})"},
        {[] {
             return roundTrip<BrowserAutomationSettingsUpdateResponse>(R"({"status":"ok","updated_settings":)" +
                                                                      std::string(kSettings) + "}");
         },
         R"({"status":"ok","updated_settings":)" + std::string(kSettings) + "}"},
        {[] {
             return roundTrip<BrowserAutomationSettingsUpdateResponse>(
                 R"({"message":"Saved","status":"ok","updated_settings":)" + std::string(kSettings) + "}");
         },
         R"({"status":"ok","updated_settings":)" + std::string(kSettings) + R"(,"message":"Saved"})"},
    };
    for (const auto& [run, expected] : cases)
        EXPECT_EQ(run(), expected);
}

TEST(BrowserAutomationRecords, MissingFieldsAndUnknownPoliciesFailTheAnswer)
{
    struct Case {
        RecordDecoder decoder;
        std::string body;
        std::string path;
    };
    const auto settings = RecordDecoder::of<BrowserAutomationSettings>();
    const std::vector<Case> cases = {
        {settings, replaced(kSettings, R"(,"allow_visual_fallback":true)"), "allow_visual_fallback"},
        {settings, replaced(kSettings, "nuvlo_automation_browser", "kiosk"), "default_session_mode"},
        {settings, replaced(kSettings, R"("system_default")", R"("Chrome")"), "preferred_user_browser"},
        {settings, replaced(kSettings, R"("approved_domains")", "null"), "sensitive_fill_policy"},
        {settings, replaced(kSettings, R"("use_count":3,)"), "approved_sensitive_fill_domains[0].use_count"},
        {settings, replaced(kSettings, R"("last_used":"yesterday")", R"("last_used":5)"),
         "approved_sensitive_fill_domains[0].last_used"},
        {RecordDecoder::of<UpdateBrowserAutomationSettingsRequest>(), R"({"foreground_control_policy":"always"})",
         "foreground_control_policy"},
        {RecordDecoder::of<BrowserAutomationSettingsUpdateResponse>(), R"({"status":"ok","message":"x"})",
         "updated_settings"},
        {RecordDecoder::of<BrowserAutomationSettingsGetResponse>(),
         R"({"settings":)" + replaced(kSettings, R"("ask_before_foreground")", R"("sometimes")") + "}",
         "settings.foreground_control_policy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failurePath(c.decoder, c.body), c.path) << c.body;
}

TEST(BrowserAutomationRecords, EnumerationsListTheirRawTextsInOrder)
{
    auto texts = [](auto cases) {
        std::vector<std::string_view> result;
        for (auto value : cases)
            result.push_back(json::rawText(value));
        return result;
    };
    using Texts = std::vector<std::string_view>;
    EXPECT_EQ(texts(json::allCases<BrowserSensitiveFillPolicy>()), (Texts{"never", "ask_every_time", "approved_domains"}));
    EXPECT_EQ(texts(json::allCases<BrowserForegroundControlPolicy>()),
              (Texts{"background_only", "ask_before_foreground", "allow_foreground_when_needed"}));
    EXPECT_EQ(texts(json::allCases<BrowserAutomationSessionMode>()), (Texts{"user_browser", "nuvlo_automation_browser"}));
    EXPECT_EQ(texts(json::allCases<BrowserPreferredUserBrowser>()), (Texts{"system_default", "chrome", "edge", "safari"}));
    EXPECT_EQ(json::fromRawText<BrowserPreferredUserBrowser>("chrome"), BrowserPreferredUserBrowser::chrome);
    EXPECT_EQ(json::fromRawText<BrowserPreferredUserBrowser>("Chrome"), std::nullopt);
}

} // namespace
} // namespace nuvlo::testing
