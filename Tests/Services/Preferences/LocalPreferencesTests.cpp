#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Services/Preferences/LocalPreferences.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

struct Case {
    std::string contents;
    bool usable;
    std::optional<bool> onboarded;
    std::optional<bool> monitoring;
};

TEST(LocalPreferencesTests, ReadsTheFileOrNothingOfIt)
{
    const std::vector<Case> cases = {
        {R"({"general":{"has_completed_onboarding":true}})", true, true, std::nullopt},
        {R"({"general":{"has_completed_onboarding":true},"behavior":null})", true, true, std::nullopt},
        {R"({"general":{"has_completed_onboarding":false},"behavior":{}})", true, false, std::nullopt},
        {R"({"behavior":{"enable_monitoring_at_startup":true,"enable_voice_listener_at_startup":false,"x":1},"y":[]})", true,
         std::nullopt, true},
        {R"({"general":{"has_completed_onboarding":true},"behavior":{"enable_monitoring_at_startup":"yes"}})", false, {}, {}},
        {R"({"behavior":{"enable_voice_listener_at_startup":1}})", false, {}, {}},
        {R"({"general":[]})", false, {}, {}},
        {R"([])", false, {}, {}},
        {"", false, {}, {}},
        {"{", false, {}, {}},
    };
    platform::headless::HeadlessFileSystem fileSystem;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        testing::TemporaryDirectory home;
        home.write(".config/nuvlo/preferences.json", c.contents);
        const auto preferences = readLocalPreferences(fileSystem, home.path());
        ASSERT_EQ(preferences.has_value(), c.usable);
        if (!c.usable)
            continue;
        EXPECT_EQ(preferences->general ? preferences->general->has_completed_onboarding : std::nullopt, c.onboarded);
        EXPECT_EQ(preferences->behavior ? preferences->behavior->enable_monitoring_at_startup : std::nullopt, c.monitoring);
    }
}

TEST(LocalPreferencesTests, MissingOrUnreadableFileIsNone)
{
    platform::headless::HeadlessFileSystem fileSystem;
    testing::TemporaryDirectory home;
    EXPECT_FALSE(readLocalPreferences(fileSystem, home.path()));
    const auto file = home.write(".config/nuvlo/preferences.json", R"({"general":{}})");
    EXPECT_TRUE(readLocalPreferences(fileSystem, home.path()));
    fileSystem.injectFault(file, platform::headless::FileOperation::read);
    EXPECT_FALSE(readLocalPreferences(fileSystem, home.path()));
}

} // namespace
} // namespace nuvlo
