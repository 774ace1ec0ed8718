#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Models/AppearanceSettings.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Appearance/AssistantSessionThemeSnapshot.h"
#include "Support/Appearance/TextScaleStep.h"
#include "Support/Appearance/TranscriptionThemeSnapshot.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {
namespace {

namespace json = boost::json;
using platform::Appearance;
using platform::Color;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

class AppearanceTest : public PlatformTest {
protected:
    AppearanceTest() { AestheticSystem::restoreInitialValues(); }
    ~AppearanceTest() override { AestheticSystem::restoreInitialValues(); }
};

TEST(TextScaleStep, SnapsToTheNearestStepWithTiesToTheSmaller)
{
    const std::vector<std::pair<double, double>> cases{
        {1.05, 1.0}, {1.175, 1.1}, {1.325, 1.25}, {1.3, 1.25}, {0.5, 0.9}, {2.0, 1.4}, {0.95, 0.9},
        {1.4, 1.4},  {infinity, 1.0}, {-infinity, 1.0}, {nan, 1.0}};
    for (const auto& [value, step] : cases)
        EXPECT_EQ(TextScaleStep::snapped(value), step) << value;
    EXPECT_NE(TextScaleStep::firstPaintScriptSource(1.0).find("var scale = \"1\";"), std::string::npos);
    EXPECT_NE(TextScaleStep::firstPaintScriptSource(0.93).find("var scale = \"0.9\";"), std::string::npos);
    EXPECT_NE(TextScaleStep::firstPaintScriptSource(1.25).find("var scale = \"1.25\";"), std::string::npos);
}

TEST_F(AppearanceTest, ColoursBecomeTruncatedClampedText)
{
    struct Case {
        Color color;
        std::string hex;
        std::string css;
    };
    const std::vector<Case> cases{
        {Color::sRGB(0.376, 0.376, 0.376), "#5F5F5F", "rgba(95, 95, 95, 1.000)"},
        {Color::sRGB(1, 0, 0.5, 0.25), "#FF007F", "rgba(255, 0, 127, 0.250)"},
        // Out of range and not finite: clamped, and a channel that is not a number counts as 0.
        {Color::sRGB(2.5, -1, 1e300, 7), "#FF00FF", "rgba(255, 0, 255, 1.000)"},
        {Color::sRGB(nan, infinity, -infinity, nan), "#000000", "rgba(0, 0, 0, 0.000)"},
        {Color::pattern("noise"), "#000000", "rgba(0, 0, 0, 1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AestheticWebPayload::colorToHex(c.color), c.hex) << c.hex;
        EXPECT_EQ(AestheticWebPayload::colorToCSS(c.color), c.css) << c.hex;
    }
    // Adaptive colours take the value of the appearance they are resolved under.
    const auto gray = Color::system(platform::SystemColor::gray);
    EXPECT_EQ(AestheticWebPayload::colorToHex(gray, Appearance::aqua), "#8E8E93");
    EXPECT_EQ(AestheticWebPayload::colorToHex(gray, Appearance::darkAqua), "#98989D");
    EXPECT_EQ(AestheticWebPayload::colorToHex(gray), "#8E8E93");
}

// A colour component from outside, however far out of its range, reaches the triplet, the hex and
// the CSS forms as one channel within 0-255, the same in each (NaN, which no record carries, as 0).
TEST_F(AppearanceTest, AComponentFromOutsideIsOneChannelWithinItsRangeInEveryForm)
{
    struct Case {
        const char* text;
        int channel;
    };
    for (const auto& [text, channel] : {Case{"1e300", 255}, Case{"-1e300", 0}, Case{"8421505", 255}, Case{"1e9", 255},
                                        Case{"1e10", 255}, Case{"NaN", 0}, Case{"2", 255}, Case{"-1", 0}, Case{"0.5", 127}}) {
        SCOPED_TRACE(text);
        const double component = std::strtod(text, nullptr);
        AppearanceSettings settings;
        if (std::isnan(component)) {
            settings.processingColorRed = settings.processingColorBlue = component;
            settings.processingColorGreen = 0.25;
        } else {
            settings = nuvlo::json::decodeJSON<AppearanceSettings>(fmt::format(
                R"({{"processing_color_red":{0},"processing_color_green":0.25,"processing_color_blue":{0}}})", text));
        }
        AestheticSystem::load(settings.userValues());
        const auto color = AestheticSystem::user().processingBase;
        EXPECT_EQ(AestheticWebPayload::themePayloadWithProcessingRgb().at("processingRgb").as_string(),
                  fmt::format("{0}, 63, {0}", channel));
        EXPECT_EQ(AestheticWebPayload::colorToRgbTriplet(color), fmt::format("{0}, 63, {0}", channel));
        EXPECT_EQ(AestheticWebPayload::colorToHex(color), fmt::format("#{0:02X}3F{0:02X}", channel));
        EXPECT_EQ(AestheticWebPayload::colorToCSS(color), fmt::format("rgba({0}, 63, {0}, 1.000)", channel));
    }
}

TEST_F(AppearanceTest, LuminanceBelowOneHalfIsDark)
{
    // Luminance of a gray is its channel value.
    EXPECT_EQ(AestheticWebPayload::semanticAppearance(Color::sRGB(0.5, 0.5, 0.5)), Appearance::aqua);
    EXPECT_EQ(AestheticWebPayload::semanticAppearance(Color::sRGB(0.4999, 0.4999, 0.4999)), Appearance::darkAqua);
    EXPECT_EQ(AestheticWebPayload::semanticAppearance(Color::pattern("noise")), Appearance::aqua);
    EXPECT_EQ(AestheticSystem::effectiveColorScheme(), ColorScheme::dark);
    AestheticSystem::load(AppearanceSettings{}.userValues());
    EXPECT_EQ(AestheticSystem::effectiveColorScheme(), ColorScheme::light);
}

TEST_F(AppearanceTest, ThemePayloadFollowsTheUserValuesAndTheBackgroundsAppearance)
{
    const std::regex hex("#[0-9A-F]{6}");
    const std::regex rgba(R"(rgba\(\d+, \d+, \d+, \d\.\d{3}\))");
    auto theme = AestheticWebPayload::themePayload();
    ASSERT_EQ(theme.size(), 21u);
    for (const auto& [key, value] : theme) {
        if (key == "surfaceFinish" || key == "textScale")
            continue;
        const bool css = key == "textSecondary" || key == "separatorColor";
        EXPECT_TRUE(std::regex_match(std::string(value.as_string()), css ? rgba : hex)) << key << " " << value;
    }
    EXPECT_EQ(theme.at("fieldBorder"), theme.at("secondary"));
    // The initial background is dark, so the adaptive colours take their dark values.
    EXPECT_EQ(theme.at("backgroundSecondary"), "#1E1E1E");
    EXPECT_EQ(theme.at("textSecondary"), "rgba(255, 255, 255, 0.550)");
    EXPECT_EQ(theme.at("primary"), "#5FA4F9");

    AppearanceSettings settings;
    settings.textScale = 1.3;
    settings.surfaceFinish = "glass";
    std::size_t notified = 0;
    auto observer = platform.notifications->addObserver("aestheticSystemUpdated",
                                                        [&](const platform::Notification&) { ++notified; });
    AestheticSystem::load(settings.userValues());
    EXPECT_EQ(notified, 1u);
    theme = AestheticWebPayload::themePayload();
    EXPECT_EQ(theme.at("textScale"), 1.3);
    EXPECT_EQ(theme.at("backgroundPrimary"), "#FFFFFF");
    EXPECT_EQ(theme.at("backgroundSecondary"), "#FFFFFF");
    EXPECT_EQ(theme.at("textSecondary"), "rgba(0, 0, 0, 0.500)");
    EXPECT_EQ(theme.at("surfaceFinish"), "glass");
    const auto script = AestheticWebPayload::documentStartThemeBootstrapScript();
    EXPECT_NE(script.find(R"("textScale":1.3)"), std::string::npos);
    EXPECT_NE(script.find("--ready-accent"), std::string::npos);
}

TEST_F(AppearanceTest, AThemeThatCannotBeWrittenGivesNoBootstrapScript)
{
    AppearanceSettings settings;
    AestheticSystem::load(settings.userValues());
    EXPECT_FALSE(AestheticWebPayload::documentStartThemeBootstrapScript().empty());
    settings.textScale = nan;
    AestheticSystem::load(settings.userValues());
    EXPECT_TRUE(AestheticWebPayload::documentStartThemeBootstrapScript().empty());
}

TEST_F(AppearanceTest, FontWeightsComeFromThePreferredFont)
{
    struct Case {
        std::string font, medium, bold;
    };
    for (const auto& c : std::vector<Case>{{"Helvetica-Light", "Helvetica", "Helvetica-Bold"},
                                           {"Avenir-Light", "Avenir", "Avenir-Bold"},
                                           {"Menlo", "Menlo", "Menlo"},
                                           {"A-Light-Light", "A", "A-Bold-Bold"}}) {
        AppearanceSettings settings;
        settings.preferredFont = c.font;
        AestheticSystem::load(settings.userValues());
        const auto fonts = AestheticWebPayload::fontPayload();
        EXPECT_EQ(fonts.at("fontFamily"), json::value(c.font));
        EXPECT_EQ(fonts.at("fontFamilyMedium"), json::value(c.medium)) << c.font;
        EXPECT_EQ(fonts.at("fontFamilyBold"), json::value(c.bold)) << c.font;
    }
}

TEST_F(AppearanceTest, TheOlderPagesGetTheirSmallerThemes)
{
    const auto assistant = AssistantSessionThemeSnapshot::currentJSON();
    EXPECT_EQ(assistant.size(), 18u);
    for (const auto* absent : {"warningBase", "backgroundTertiary", "separatorColor", "fieldBorder"})
        EXPECT_FALSE(assistant.contains(absent)) << absent;
    EXPECT_EQ(assistant.at("textTertiary"), "rgba(152, 152, 157, 1.000)");
    EXPECT_EQ(assistant.at("preferredFontName"), "Helvetica-Light");

    const auto dictation = TranscriptionThemeSnapshot::currentJSON();
    EXPECT_EQ(dictation.size(), 11u);
    EXPECT_TRUE(dictation.contains("warningBase"));
    for (const auto* absent : {"readyBase", "readyAccent", "processingBase", "successBase"})
        EXPECT_FALSE(dictation.contains(absent)) << absent;
    EXPECT_EQ(dictation.at("textSecondary"), "#FFFFFF");
}

class CountingHost final : public AppearanceRefreshable {
public:
    void refreshAppearance() override { ++refreshes; }
    int refreshes = 0;
};

TEST_F(AppearanceTest, RegisteredHostsRefreshOncePerChangeUntilTheyGo)
{
    AppearanceRefreshCoordinator coordinator(platform.notifications);
    auto kept = std::make_shared<CountingHost>();
    auto released = std::make_shared<CountingHost>();
    auto unregistered = std::make_shared<CountingHost>();
    coordinator.registerHost(kept);
    coordinator.registerHost(kept);
    coordinator.registerHost(released);
    coordinator.registerHost(unregistered);
    EXPECT_EQ(kept->refreshes, 2);
    EXPECT_EQ(coordinator.hostCount(), 3u);

    coordinator.unregisterHost(*unregistered);
    std::weak_ptr<CountingHost> gone = released;
    released.reset();
    AestheticSystem::load(AppearanceSettings{}.userValues());
    EXPECT_EQ(kept->refreshes, 3);
    EXPECT_EQ(unregistered->refreshes, 1);
    EXPECT_EQ(coordinator.hostCount(), 1u);
}

TEST_F(AppearanceTest, TheSharedCoordinatorFollowsTheInstalledPlatform)
{
    auto host = std::make_shared<CountingHost>();
    AppearanceRefreshCoordinator::shared().registerHost(host);
    AestheticSystem::load(AppearanceSettings{}.userValues());
    EXPECT_EQ(host->refreshes, 2);
    AppearanceRefreshCoordinator::shared().unregisterHost(*host);
}

} // namespace
} // namespace nuvlo::testing
