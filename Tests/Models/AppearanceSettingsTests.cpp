#include <gtest/gtest.h>

#include "Models/AppearanceSettingsResponse.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view kDefaultRecord =
    R"({"background_color_red":1,"background_color_green":1,"background_color_blue":1,)"
    R"("primary_color_red":0,"primary_color_green":0.188,"primary_color_blue":0.529,)"
    R"("secondary_color_red":0.2,"secondary_color_green":0.333,"secondary_color_blue":0.608,)"
    R"("text_color_red":0,"text_color_green":0,"text_color_blue":0,"surface_finish":"metal_backdrop",)"
    R"("blueprint_reveal":true,"agent_task_chain_expansion":"single","text_scale":1,)"
    R"("processing_color_red":0.486,"processing_color_green":0.227,"processing_color_blue":0.929,)"
    R"("processing_accent_color_red":0.867,"processing_accent_color_green":0.839,"processing_accent_color_blue":0.996,)"
    R"("preferred_font":"Helvetica-Light"})";

TEST(AppearanceSettingsRecord, TheEmptyObjectIsTheDefaultRecordAndEncodesAllKeys)
{
    EXPECT_EQ(json::decodeJSON<AppearanceSettings>("{}"), AppearanceSettings{});
    EXPECT_EQ(roundTrip<AppearanceSettings>("{}"), kDefaultRecord);
    EXPECT_EQ(AppearanceSettings::built(AppearanceSettings{}), AppearanceSettings{});
}

TEST(AppearanceSettingsRecord, DecodingNormalisesFinishExpansionAndScale)
{
    struct Case {
        std::string body;
        std::function<bool(const AppearanceSettings&)> holds;
        std::string what;
    };
    const auto finish = [](std::string expected) {
        return [expected](const AppearanceSettings& s) { return s.surfaceFinish == expected; };
    };
    const auto expansion = [](std::string expected) {
        return [expected](const AppearanceSettings& s) { return s.agentTaskChainExpansion == expected; };
    };
    const auto scale = [](double expected) {
        return [expected](const AppearanceSettings& s) { return s.textScale == expected; };
    };
    const std::vector<Case> cases{
        {R"({"surface_finish":"Metal"})", finish("metal_backdrop"), "a finish in another case"},
        {R"({"surface_finish":"glass"})", finish("metal_backdrop"), "an unknown finish"},
        {R"({"surface_finish":"flat"})", finish("flat"), "flat"},
        {R"({"surface_finish":"metal"})", finish("metal"), "metal"},
        {R"({"agent_task_chain_expansion":"multiple"})", expansion("multiple"), "multiple"},
        {R"({"agent_task_chain_expansion":"Single"})", expansion("single"), "an expansion in another case"},
        {R"({"agent_task_chain_expansion":"all"})", expansion("single"), "an unknown expansion"},
        {R"({"text_scale":1.3})", scale(1.25), "1.3"},
        {R"({"text_scale":1.05})", scale(1.0), "1.05"},
        {R"({"text_scale":0.5})", scale(0.9), "0.5"},
        {R"({"text_scale":3})", scale(1.4), "3"},
        {R"({"text_scale":"1.25","primary_color_red":0.5})",
         [](const AppearanceSettings& s) { return s.textScale == 1.0 && s.primaryColorRed == 0.5; },
         "a scale as text reads 1.0 and the rest still decodes"},
        {R"({"text_scale":true})", scale(1.0), "a scale as a flag"},
        {R"({"background_color_red":1})", [](const AppearanceSettings& s) { return s.backgroundColorRed == 1.0; },
         "an integer colour"},
        {R"({"blueprint_reveal":null})", [](const AppearanceSettings& s) { return s.blueprintReveal; }, "null reveal"},
        {R"({"blueprint_reveal":false})", [](const AppearanceSettings& s) { return !s.blueprintReveal; }, "false"},
        {R"({"preferred_font":""})", [](const AppearanceSettings& s) { return s.preferredFont.empty(); }, "no font"},
        {R"({"primary_color_blue":2.5,"text_color_red":-1})",
         [](const AppearanceSettings& s) { return s.primaryColorBlue == 2.5 && s.textColorRed == -1; },
         "colours out of range stay"},
        {R"({"extra":1,"surface_finish":null})", finish("metal_backdrop"), "unknown keys and a null finish"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds(json::decodeJSON<AppearanceSettings>(c.body))) << c.what;
}

TEST(AppearanceSettingsRecord, AWrongKindFailsAtItsKey)
{
    const auto decoder = RecordDecoder::of<AppearanceSettings>();
    EXPECT_EQ(failurePath(decoder, R"({"background_color_red":"1"})"), "background_color_red");
    EXPECT_EQ(failurePath(decoder, R"({"blueprint_reveal":1})"), "blueprint_reveal");
    EXPECT_EQ(failurePath(decoder, R"({"surface_finish":3})"), "surface_finish");
    EXPECT_EQ(failurePath(RecordDecoder::of<AppearanceSettingsResponse>(), R"({"settings":{}})"), "status");
    EXPECT_EQ(failurePath(RecordDecoder::of<AppearanceSettingsResponse>(), R"({"status":"ok"})"), "settings");
    EXPECT_EQ(failurePath(RecordDecoder::of<AppearanceSettingsResponse>(), R"({"status":"ok","settings":{}})"),
              "<decoded>");
}

TEST(AppearanceSettingsRecord, BuildingNormalisesExpansionAndScaleButNotTheFinish)
{
    auto loose = AppearanceSettings{};
    loose.agentTaskChainExpansion = "everything";
    loose.textScale = 1.2;
    loose.surfaceFinish = "glass";
    const auto built = AppearanceSettings::built(loose);
    EXPECT_EQ(built.agentTaskChainExpansion, "single");
    EXPECT_EQ(built.textScale, 1.25);
    EXPECT_EQ(built.surfaceFinish, "glass");
    EXPECT_EQ(AppearanceSettings::defaultProcessingBaseComponents(), (std::array<double, 3>{0.486, 0.227, 0.929}));
    EXPECT_EQ(AppearanceSettings::defaultProcessingAccentComponents(), (std::array<double, 3>{0.867, 0.839, 0.996}));
}

} // namespace
} // namespace nuvlo::testing
