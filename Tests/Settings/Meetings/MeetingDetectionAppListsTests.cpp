// The meeting-detection pane's application lists as the page asks for them: running applications
// in the Dock, searches over running and installed ones, names in the file browser's order, and
// icons as small PNGs converted once.
#include <filesystem>

#include "../SettingsShellTest.h"
#include "Platform/Bitmap.h"
#include "Support/Base64.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using platform::RunningApplication;

constexpr std::string_view appsBridge = "nuvloMeetingDetectionSettingsBridge";
constexpr std::string_view appsPage = "nuvloMeetingDetectionSettings";

platform::Image solidIcon(int side)
{
    std::vector<platform::Pixel> pixels(std::size_t(side * side), {200, 10, 10, 255});
    return *platform::Bitmap::make(side, side, std::move(pixels))->pngImage();
}

RunningApplication runningApp(std::string bundleId, std::string name)
{
    return {.processIdentifier = 100, .bundleIdentifier = std::move(bundleId), .localizedName = std::move(name)};
}

class MeetingDetectionAppLists : public SettingsShellTest {
protected:
    MeetingDetectionAppLists()
    {
        backend->seedSettings("/settings/meeting-detection", R"({"enabled":false,"start_at_startup":false,"mode":"prompt",
            "poll_seconds":10,"excluded_bundle_ids":[],"excluded_app_names":[],"cooldown_minutes":10,
            "use_calendar_enrichment":false,"require_calendar_match":false,"auto_end":false,"inactivity_timeout_minutes":2})");
        shell().show();
        drive();
    }

    // An application bundle in the user's Applications folder.
    fs::path install(const std::string& file, boost::json::object info)
    {
        const auto path = platform->processInfo->homeDirectory() / "Applications" / file;
        fs::create_directories(path);
        platform->fileInformation->setBundleInfo(path, std::move(info));
        return path;
    }

    boost::json::array search(const std::string& query)
    {
        post(appsBridge, {{"type", "requestSearchApps"}, {"requestId", "s1"}, {"query", query}});
        auto events = takeEvents(appsPage);
        EXPECT_EQ(events.size(), 1u);
        if (events.empty())
            return {};
        EXPECT_EQ(events[0].at("type"), "searchAppsResults");
        EXPECT_EQ(events[0].at("requestId"), "s1");
        return events[0].at("apps").as_array();
    }

    static std::vector<std::string> names(const boost::json::array& apps)
    {
        std::vector<std::string> found;
        for (const auto& app : apps)
            found.emplace_back(app.at("name").as_string());
        return found;
    }
};

TEST_F(MeetingDetectionAppLists, RunningApplicationsInTheDockAreListedOncePerParentWithTheirIcons)
{
    auto background = runningApp("com.example.agent", "Agent");
    background.activationPolicy = platform::ActivationPolicy::accessory;
    auto talk = runningApp("com.example.talk", "Talk");
    talk.icon = solidIcon(64);
    platform->workspace->setRunningApplications({talk, runningApp("com.example.talk.helper", "Talk Helper"), background,
                                                 {.processIdentifier = 7, .localizedName = "No identifier"}});
    post(appsBridge, {{"type", "requestAvailableApps"}});
    const auto events = takeEvents(appsPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "availableApps");
    const auto& apps = events[0].at("availableApps").as_array();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].at("bundleId"), "com.example.talk");
    EXPECT_EQ(apps[0].at("name"), "Talk");

    const std::string prefix = "data:image/png;base64,";
    const std::string url(apps[0].at("iconDataUrl").as_string());
    ASSERT_TRUE(url.starts_with(prefix));
    const auto png = base64Decoded(url.substr(prefix.size()));
    ASSERT_TRUE(png);
    const auto image = platform::Image::fromData(*png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, platform::ImageFormat::png);
    const auto bitmap = platform::Bitmap::decode(*image);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 24);
    EXPECT_EQ(bitmap->height(), 24);

    // Converted once for the run: a changed icon keeps the first.
    talk.icon = solidIcon(32);
    platform->workspace->setRunningApplications({talk});
    post(appsBridge, {{"type", "requestAvailableApps"}});
    EXPECT_EQ(takeEvents(appsPage)[0].at("availableApps").as_array()[0].at("iconDataUrl"), boost::json::value(url));
}

TEST_F(MeetingDetectionAppLists, ASearchMatchesNamesAndIdentifiersInAnyCaseRunningOnesFirst)
{
    platform->workspace->setRunningApplications({runningApp("com.example.walkie", "Walkie Talkie")});
    install("Walkie.app", {{"CFBundleIdentifier", "com.example.walkie"}, {"CFBundleName", "Walkie Installed"}});
    install("Radio.app", {{"CFBundleIdentifier", "com.example.talkie-radio"}, {"CFBundleDisplayName", "Radio"}});
    install("Plain.APP", {{"CFBundleIdentifier", "org.plain.talkie"}});
    install("NoIdentifier.app", {{"CFBundleName", "Talkie Without"}});
    install("Nested/Deep.app", {{"CFBundleIdentifier", "com.deep.talkie"}});
    fs::create_directories(platform->processInfo->homeDirectory() / "Applications" / "talkie.txt");

    EXPECT_EQ(names(search(" ALKIE\n")), (std::vector<std::string>{"Plain", "Radio", "Walkie Talkie"}));
    EXPECT_EQ(names(search("\u3000ALKIE\u00a0")), (std::vector<std::string>{"Plain", "Radio", "Walkie Talkie"}));
    EXPECT_TRUE(search(" \t\n").empty());
    EXPECT_TRUE(search("\u00a0\u2028").empty());
}

TEST_F(MeetingDetectionAppLists, ManyMatchesKeepTheFirstTwentyByNameWithNumbersByValue)
{
    std::vector<RunningApplication> running;
    for (int number = 30; number >= 1; --number)
        running.push_back(runningApp("com.example.app" + std::to_string(number), "App " + std::to_string(number)));
    platform->workspace->setRunningApplications(running);
    const auto found = names(search("app"));
    ASSERT_EQ(found.size(), 20u);
    EXPECT_EQ(found[0], "App 1");
    EXPECT_EQ(found[1], "App 2");
    EXPECT_EQ(found[9], "App 10");
    EXPECT_EQ(found[19], "App 20");
}

TEST_F(MeetingDetectionAppLists, AnUnreadableFolderDropsOnlyItsApplications)
{
    platform->workspace->setRunningApplications({runningApp("com.example.chat", "Chat")});
    install("Chatter.app", {{"CFBundleIdentifier", "com.example.chatter"}});
    platform->fileSystem->injectFault(platform->processInfo->homeDirectory() / "Applications",
                                      platform::headless::FileOperation::read);
    EXPECT_EQ(names(search("chat")), std::vector<std::string>{"Chat"});
}

TEST_F(MeetingDetectionAppLists, AnExcludedApplicationThatIsNotInstalledHasItsFallbackNameAndNoIcon)
{
    platform->workspace->setInstalledApplication("com.example.installed", install("Installed.app", {{"CFBundleIdentifier", "com.example.installed"}, {"CFBundleName", "Installed One"}}));
    backend->seedSettings("/settings/meeting-detection", R"({"enabled":false,"start_at_startup":false,"mode":"prompt",
        "poll_seconds":10,"excluded_bundle_ids":["com.example.gone-app","com.example.installed"],"excluded_app_names":[],
        "cooldown_minutes":10,"use_calendar_enrichment":false,"require_calendar_match":false,"auto_end":false,
        "inactivity_timeout_minutes":2})");
    ready(appsBridge);
    drive();
    const auto events = takeEvents(appsPage);
    ASSERT_EQ(events.size(), 1u);
    const auto& excluded = events[0].at("excludedApps").as_array();
    ASSERT_EQ(excluded.size(), 2u);
    EXPECT_EQ(excluded[0].at("name"), "Gone-App");
    EXPECT_TRUE(excluded[0].at("iconDataUrl").is_null());
    EXPECT_EQ(excluded[1].at("name"), "Installed One");
}

} // namespace
} // namespace nuvlo::testing
