#include <gtest/gtest.h>

#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::audio {
namespace {

class AudioAppNameResolverTests : public testing::PlatformTest {};

TEST_F(AudioAppNameResolverTests, FamilyDropsTrailingHelperPieces)
{
    struct Case {
        std::string bundleID;
        std::string family;
    };
    for (const auto& [bundleID, family] : std::vector<Case>{{"org.sample.Player.helper", "org.sample.Player"},
                                                             {"org.sample.Player.Helper.GPU", "org.sample.Player.Helper.GPU"},
                                                             {"org.sample.PlayerHelper", "org.sample"},
                                                             {"org.sample.Player.Helper.HELPER", "org.sample.Player"},
                                                             {"org..sample.", "org.sample"},
                                                             {"Helper", "Helper"}})
        EXPECT_EQ(AudioAppNameResolver::parentBundleID(bundleID), family) << bundleID;
}

TEST_F(AudioAppNameResolverTests, ApplicationURLIsAnAppBundleOrTheWorkspacesOne)
{
    platform.workspace->setInstalledApplication("org.sample.Player", "/Applications/Player.app");
    EXPECT_EQ(AudioAppNameResolver::resolvedAppURL("org.sample.Other", std::filesystem::path("/Apps/Other.APP")),
              std::filesystem::path("/Apps/Other.APP"));
    EXPECT_EQ(AudioAppNameResolver::resolvedAppURL("org.sample.Player", std::filesystem::path("/Apps/Service.xpc")),
              std::filesystem::path("/Applications/Player.app"));
    EXPECT_EQ(AudioAppNameResolver::resolvedAppURL("org.sample.Unknown", std::nullopt), std::nullopt);
}

TEST_F(AudioAppNameResolverTests, DisplayNameTakesTheFirstRuleThatGivesOne)
{
    auto& files = *platform.fileInformation;
    files.setBundleInfo("/Apps/Player.app", {{"CFBundleDisplayName", ""}, {"CFBundleName", "Player"}});
    files.setBundleInfo("/Apps/Shown.app", {{"CFBundleDisplayName", "Shown Name"}, {"CFBundleName", "Other"}});
    files.setBundleInfo("/Apps/Numbered.app", {{"CFBundleDisplayName", 7}});
    platform.workspace->setRunningApplications({
        {.processIdentifier = 30, .localizedName = "Player Helper (Renderer)"},
        {.processIdentifier = 31, .localizedName = " Helper"},
        {.processIdentifier = 32, .localizedName = "  Spaced  "},
        {.processIdentifier = 33, .localizedName = "\u3000Padded\u00a0 Helper"},
        {.processIdentifier = 34, .localizedName = "\u2028 Helper"},
    });
    struct Case {
        std::string bundleID;
        std::optional<std::filesystem::path> url;
        int pid;
        std::string name;
    };
    for (const auto& [bundleID, url, pid, name] : std::vector<Case>{
             {"com.apple.avconferenced", "/Apps/Player.app", 30, "Apple Audio"},
             {"org.sample.player", "/Apps/Player.app", 30, "Player"},
             {"org.sample.shown", "/Apps/Shown.app", 0, "Shown Name"},
             {"org.sample.numbered", "/Apps/Numbered.app", 0, "Numbered"},
             {"org.sample.renderer", std::nullopt, 30, "Player"},
             {"org.sample.helpless", std::nullopt, 31, "Helpless"},
             {"org.sample.spaced", std::nullopt, 32, "Spaced"},
             {"org.sample.padded", std::nullopt, 33, "Padded"},
             {"org.sample.separated", std::nullopt, 34, "Separated"},
             {"org.sample.player", std::nullopt, 99, "Player"},
             {"org.sample.MIXED case", std::nullopt, 99, "Mixed Case"},
             {"org.sample.", std::nullopt, 99, ""},
         })
        EXPECT_EQ(AudioAppNameResolver::displayName(bundleID, url, pid), name) << bundleID;
}

} // namespace
} // namespace nuvlo::audio
