// The call detector's operations against the stand-in backend.
#include <gtest/gtest.h>

#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/Coding.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

const std::string kSettings = R"({"enabled":true,"start_at_startup":false,"mode":"auto","poll_seconds":2.5,"excluded_bundle_ids":[],
    "excluded_app_names":["Music"],"cooldown_minutes":10,"use_calendar_enrichment":true,"require_calendar_match":false,
    "auto_end":true,"inactivity_timeout_minutes":5})";

class MeetingDetectionAPITests : public SettingsAPITest {
protected:
    MeetingDetectionAPITests() { markBackendAvailable(); }
};

TEST_F(MeetingDetectionAPITests, SettingsReadWholeAndChangedByTheKeysThatAreSet)
{
    backend->script("GET", "/settings/meeting-detection",
                    {ScriptedAnswer::json(200, R"({"settings":)" + kSettings + "}"),
                     ScriptedAnswer::json(200, R"({"settings":)" + replaced(kSettings, R"("auto_end":true,)") + "}")});
    const auto settings = run(getMeetingDetectionSettings(client())).value();
    EXPECT_EQ(settings.pollSeconds, 2.5);
    EXPECT_TRUE(settings.excludedBundleIds.empty());
    const auto missing = run(getMeetingDetectionSettings(client())).failureAs<json::DecodingError>();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->path().toString(), "settings.auto_end");

    backend->script("PUT", "/settings/meeting-detection",
                    {ScriptedAnswer::json(200, R"({"status":"whatever","updated_settings":)" + kSettings + "}")});
    MeetingDetectionSettingsUpdate change;
    change.startAtStartup = true;
    EXPECT_EQ(run(updateMeetingDetectionSettings(client(), change)).value(), settings);
    run(updateMeetingDetectionSettings(client(), {})).value();
    const auto sent = requestsTo("/settings/meeting-detection");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].body, R"({"start_at_startup":true})");
    EXPECT_EQ(sent[3].body, "{}");
}

TEST_F(MeetingDetectionAPITests, StatusNeedsOnlyItsTwoFlags)
{
    backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":false})")});
    const auto status = run(getMeetingDetectionStatus(client())).value();
    EXPECT_TRUE(status.initialized);
    EXPECT_FALSE(status.isRunning);
    EXPECT_FALSE(status.mode);
    EXPECT_FALSE(status.pollSeconds);
    EXPECT_FALSE(status.lastStatusMessage);
}

TEST_F(MeetingDetectionAPITests, StartStopAndDismissPostTheirBodies)
{
    for (const auto* path : {"/meeting-detection/start", "/meeting-detection/stop", "/meeting-detection/prompt/dismiss"})
        backend->script("POST", path, {ScriptedAnswer::json(200, R"({"success":true,"message":"ok"})"),
                                       ScriptedAnswer::json(200, R"({"success":true})")});
    EXPECT_EQ(run(startMeetingDetection(client())).value(), (MeetingDetectionOperationResponse{true, "ok"}));
    EXPECT_TRUE(run(stopMeetingDetection(client())).value().success);
    run(dismissMeetingDetectionPrompt(client(), "zoom:123", false)).value();
    for (auto* start : {&startMeetingDetection, &stopMeetingDetection})
        EXPECT_TRUE(run((*start)(client())).failureAs<json::DecodingError>());
    EXPECT_TRUE(run(dismissMeetingDetectionPrompt(client(), "k", true)).failureAs<json::DecodingError>());

    const auto start = requestsTo("/meeting-detection/start");
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(start[0].body, "");
    EXPECT_EQ(requestsTo("/meeting-detection/stop").at(0).body, "");
    EXPECT_EQ(requestsTo("/meeting-detection/prompt/dismiss").at(0).body, R"({"prompt_key":"zoom:123","joined":false})");
}

} // namespace
} // namespace nuvlo::testing
