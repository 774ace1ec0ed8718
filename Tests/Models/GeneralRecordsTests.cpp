#include <cmath>
#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

#include "Models/AgentStatus.h"
#include "Models/AgentTaskCancelResponse.h"
#include "Models/GeneralSettings.h"
#include "Models/GeneralSettingsUpdate.h"
#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

TEST(GeneralRecords, GeneralSettingsTakeTheirDefaultsAndAlwaysWriteBothKeys)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({})", R"({"has_completed_onboarding":false,"date_display_style":"relative"})"},
        {R"({"date_display_style":null,"has_completed_onboarding":null,"theme":"dark"})",
         R"({"has_completed_onboarding":false,"date_display_style":"relative"})"},
        {R"({"date_display_style":"absolute","has_completed_onboarding":true})",
         R"({"has_completed_onboarding":true,"date_display_style":"absolute"})"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(roundTrip<GeneralSettings>(body), expected) << body;

    std::unordered_set<GeneralSettings> set{GeneralSettings{}, GeneralSettings{}, GeneralSettings{true, "absolute"}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(GeneralRecords, GeneralSettingsUpdateWritesOnlyWhatItChanges)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"has_completed_onboarding":true})", R"({"has_completed_onboarding":true})"},
        {R"({"has_completed_onboarding":null,"date_display_style":"absolute"})", R"({"date_display_style":"absolute"})"},
        {R"({})", R"({})"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(roundTrip<GeneralSettingsUpdate>(body), expected) << body;
}

TEST(GeneralRecords, WidgetGeometryTravelsAsArrays)
{
    EXPECT_EQ(json::decodeJSON<WidgetSize>("[480,320,7]"), (WidgetSize{480, 320}));
    EXPECT_EQ(roundTrip<WidgetSize>("[480,320,7]"), "[480,320]");
    EXPECT_EQ(json::decodeJSON<WidgetPosition>("[12.5,-40.0,2]"), (WidgetPosition{12.5, -40.0, 2}));
    EXPECT_EQ(roundTrip<WidgetPosition>("[12.5,-40.0,2,\"extra\"]"), "[12.5,-40,2]");
}

TEST(GeneralRecords, MalformedOrHugeGeometryFailsToDecode)
{
    struct Case {
        RecordDecoder decoder;
        std::string body;
        std::string path;
    };
    const std::vector<Case> cases = {
        {RecordDecoder::of<WidgetSize>(), "[480]", "[1]"},
        {RecordDecoder::of<WidgetSize>(), R"({"width":480,"height":320})", ""},
        {RecordDecoder::of<WidgetSize>(), "[480.5,320]", "[0]"},
        {RecordDecoder::of<WidgetSize>(), "[480,\"320\"]", "[1]"},
        {RecordDecoder::of<WidgetSize>(), "[480,null]", "[1]"},
        {RecordDecoder::of<WidgetSize>(), "[1e300,320]", "[0]"},
        {RecordDecoder::of<WidgetSize>(), "[9223372036854775808,320]", "[0]"},
        {RecordDecoder::of<WidgetPosition>(), "[12.5,-40.0]", "[2]"},
        {RecordDecoder::of<WidgetPosition>(), "[12.5,-40.0,2.5]", "[2]"},
        {RecordDecoder::of<WidgetPosition>(), "[true,0,1]", "[0]"},
        {RecordDecoder::of<WidgetPosition>(), "[1e400,0,1]", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failurePath(c.decoder, c.body), c.path) << c.body;
}

TEST(GeneralRecords, PlatformSizesTruncateTowardZeroOrAreRefused)
{
    EXPECT_EQ(WidgetSize::fromPlatformSize(480.9, 320.2), (WidgetSize{480, 320}));
    EXPECT_EQ(WidgetSize::fromPlatformSize(-0.9, 9223372036854774784.0), (WidgetSize{0, 9223372036854774784}));

    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (auto [width, height] : std::vector<std::pair<double, double>>{
             {std::nan(""), 1}, {1, infinity}, {-infinity, 1}, {9223372036854775808.0, 1}, {1, -1e19}}) {
        try {
            WidgetSize::fromPlatformSize(width, height);
            ADD_FAILURE() << width << " x " << height << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find("not a finite 64-bit size"), std::string::npos) << error.what();
        }
    }
}

TEST(GeneralRecords, NonFinitePositionsAreNotEncoded)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(json::encodeJSON(WidgetPosition{bad, 0, 1}), json::EncodingError);
        EXPECT_THROW(json::encodeJSON(WidgetPosition{0, -bad, 1}), json::EncodingError);
    }
}

TEST(GeneralRecords, PositionsThatCompareEqualHashAlike)
{
    EXPECT_EQ((WidgetPosition{0.0, -0.0, 1}), (WidgetPosition{-0.0, 0.0, 1}));
    EXPECT_EQ(std::hash<WidgetPosition>{}({0.0, -0.0, 1}), std::hash<WidgetPosition>{}({-0.0, 0.0, 1}));
}

TEST(GeneralRecords, CancelResponseUsesSnakeCaseKeyConversion)
{
    constexpr auto fromSnake = KeyDecodingStrategy::convertFromSnakeCase;
    constexpr auto toSnake = KeyEncodingStrategy::convertToSnakeCase;
    const std::string body = R"({"success":true,"message":"Cancelled","finalized_via_agent":false,"agent_task_id":"t1"})";
    EXPECT_EQ(roundTrip<AgentTaskCancelResponse>(body, fromSnake, toSnake), body);
    EXPECT_EQ(failurePath(RecordDecoder::of<AgentTaskCancelResponse>(fromSnake),
                          R"({"success":true,"message":"x","finalized_via_agent":false})"),
              "agentTaskId");
}

TEST(GeneralRecords, AgentStatusMatchesItsRawTextsOnly)
{
    EXPECT_EQ(json::fromRawText<AgentStatus>("awaiting_user_input"), AgentStatus::awaitingInput);
    EXPECT_EQ(json::fromRawText<AgentStatus>("awaitingInput"), std::nullopt);
    EXPECT_EQ(json::fromRawText<AgentStatus>("Completed"), std::nullopt);
    constexpr auto cases = json::allCases<AgentStatus>();
    EXPECT_EQ(std::vector(cases.begin(), cases.end()),
              (std::vector{AgentStatus::capturing, AgentStatus::routing, AgentStatus::processing,
                           AgentStatus::awaitingInput, AgentStatus::completed, AgentStatus::failed}));
}

} // namespace
} // namespace nuvlo::testing
