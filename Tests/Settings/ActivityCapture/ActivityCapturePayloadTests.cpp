// The activity-capture pane's payloads and its application catalogue: rounded settings, the next
// capture in UTC, the search over running and installed applications, and the icons.
#include <filesystem>

#include "ActivityCaptureTest.h"
#include "Platform/Bitmap.h"
#include "Platform/Headless/HeadlessFileInformation.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessWorkspace.h"
#include "Settings/ActivityCapture/ActivityCaptureAppCatalogue.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsPayloadBuilder.h"
#include "Support/Base64.h"

namespace nuvlo::testing {
namespace {

using Catalogue = ActivityCaptureAppCatalogue;

platform::Image solidIcon(std::uint8_t red)
{
    return *platform::Bitmap::make(32, 32, std::vector<platform::Pixel>(32 * 32, {red, 10, 10, 255}))->pngImage();
}

class ActivityCaptureCatalogue : public ActivityCaptureTest {
protected:
    ActivityCaptureCatalogue()
    {
        for (const auto* name : {"Applications", "System", "Utilities", "HomeApplications"})
            std::filesystem::create_directories(folder(name));
        Catalogue::setApplicationFolders(
            std::vector{folder("Applications"), folder("System"), folder("Utilities"), folder("HomeApplications")});
    }
    ~ActivityCaptureCatalogue() override { Catalogue::setApplicationFolders(std::nullopt); }

    std::filesystem::path folder(const std::string& name) const { return home.path() / "folders" / name; }

    std::filesystem::path install(const std::string& folderName, const std::string& file, const std::string& id,
                                  std::optional<std::string> name = std::nullopt)
    {
        const auto bundle = folder(folderName) / file;
        std::filesystem::create_directories(bundle);
        boost::json::object info{{"CFBundleIdentifier", id}};
        if (name)
            info["CFBundleName"] = *name;
        platform->fileInformation->setBundleInfo(bundle, std::move(info));
        return bundle;
    }

    static platform::RunningApplication running(int pid, std::string id, std::string name,
                                                platform::ActivationPolicy policy = platform::ActivationPolicy::regular)
    {
        platform::RunningApplication application;
        application.processIdentifier = pid;
        application.bundleIdentifier = std::move(id);
        application.localizedName = std::move(name);
        application.activationPolicy = policy;
        return application;
    }

    static std::vector<std::string> names(const std::vector<Catalogue::Entry>& entries)
    {
        std::vector<std::string> found;
        for (const auto& entry : entries)
            found.push_back(entry.name);
        return found;
    }
};

TEST_F(ActivityCaptureCatalogue, SettingsAndStatusPayloadsRoundAndFormatAsThePageReadsThem)
{
    model->captureFrequencyMinutes = 2.5;
    model->idleThresholdSeconds = 0.5;
    model->postWakeGraceSeconds = 2.4;
    model->excludedBundleIds = {"org.example.Editor.Helper"};
    const auto settings = ActivityCaptureSettingsPayloadBuilder::makeSettingsPayload(*model);
    EXPECT_EQ(settings.at("frequencySeconds"), 150);
    EXPECT_EQ(settings.at("idleThresholdSeconds"), 1);
    EXPECT_EQ(settings.at("postWakeGraceSeconds"), 2);
    EXPECT_EQ(settings.at("excludedBundleIds"), boost::json::array{"org.example.Editor.Helper"});
    EXPECT_EQ(settings.size(), 14u);

    backend->script("GET", "/activity-capture/status",
                    {ScriptedAnswer::json(200, activityStatusAnswer({{"next_capture_time", "2024-05-01T11:30:00+02:00"}}))});
    finish(model->refreshStatus());
    const auto status = ActivityCaptureSettingsPayloadBuilder::makeStatusPayload(*model);
    EXPECT_EQ(status.at("nextCaptureTime"), "2024-05-01T09:30:00Z");
    EXPECT_TRUE(status.at("lastPolicyDecision").is_null());
    EXPECT_TRUE(ActivityCaptureSettingsPayloadBuilder::makeStatsPayload(*model).is_null());
    EXPECT_TRUE(ActivityCaptureSettingsPayloadBuilder::makeProcessingProgressPayload(*model).is_null());

    const auto excluded = ActivityCaptureSettingsPayloadBuilder::makeExcludedAppsPayload(*model);
    EXPECT_EQ(excluded, (boost::json::array{{{"bundleId", "org.example.Editor"}, {"name", "Editor"}, {"iconDataUrl", nullptr}}}));
}

TEST_F(ActivityCaptureCatalogue, ASearchOfBlanksFindsNothingAndMatchesIgnoreCase)
{
    install("Applications", "Notes.app", "org.example.notes", "Notes");
    const auto listings = [this] { return platform->fileSystem->listedFolders().size(); };
    const auto before = listings();
    EXPECT_TRUE(Catalogue::searchResults(" \n\t ").empty());
    EXPECT_TRUE(Catalogue::searchResults("").empty());
    EXPECT_EQ(listings(), before) << "a blank query scanned the folders";
    EXPECT_EQ(names(Catalogue::searchResults("NOTE")), std::vector<std::string>{"Notes"});
    EXPECT_EQ(names(Catalogue::searchResults("example.no")), std::vector<std::string>{"Notes"});
    EXPECT_TRUE(Catalogue::searchResults("mail").empty());
    EXPECT_EQ(listings(), before + 12);  // three searches, four folders each
}

TEST_F(ActivityCaptureCatalogue, MoreThanTwentyMatchesGiveTheFirstTwentyInTheFileViewersOrder)
{
    for (int number = 25; number >= 1; --number)
        install(number % 2 ? "Applications" : "HomeApplications", "Tool" + std::to_string(number) + ".app",
                "org.example.tool" + std::to_string(number), "Tool " + std::to_string(number));
    const auto found = Catalogue::searchResults("tool");
    ASSERT_EQ(found.size(), 20u);
    EXPECT_EQ(found.front().name, "Tool 1");
    EXPECT_EQ(found[1].name, "Tool 2");
    EXPECT_EQ(found.back().name, "Tool 20");
}

TEST_F(ActivityCaptureCatalogue, AnApplicationRunningAndInstalledIsListedOnceUnderItsParentId)
{
    install("Applications", "Editor.app", "org.example.Editor", "Editor Installed");
    install("HomeApplications", "Editor.app", "org.example.Editor", "Editor Copy");
    install("System", "Other.app", "org.example.Other");
    platform->workspace->setRunningApplications({running(1, "org.example.Editor.Helper", "Editor Running"),
                                                 running(2, "org.example.Editor", "Editor Main"),
                                                 running(3, "org.example.Agent", "Agent", platform::ActivationPolicy::accessory)});
    const auto found = Catalogue::searchResults("editor");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].bundleId, "org.example.Editor");
    EXPECT_EQ(found[0].name, "Editor Running");
    EXPECT_EQ(names(Catalogue::searchResults("other")), std::vector<std::string>{"Other"});
    EXPECT_EQ(names(Catalogue::availableApps()), std::vector<std::string>{"Editor Running"});
}

TEST_F(ActivityCaptureCatalogue, UnreadableFoldersAndBundlesWithoutAnIdAreLeftOut)
{
    install("Applications", "Kept.app", "org.example.kept", "Kept");
    install("System", "Hidden.app", "org.example.hidden", "Hidden");
    std::filesystem::create_directories(folder("Utilities") / "NoInfo.app");
    std::filesystem::create_directories(folder("Utilities") / "Plain");
    platform->fileInformation->setBundleInfo(folder("Utilities") / "Plain", {{"CFBundleIdentifier", "org.example.plain"}});
    platform->fileSystem->injectFault(folder("System"), platform::headless::FileOperation::read);
    Catalogue::setApplicationFolders(
        std::vector{folder("Applications"), folder("System"), folder("Utilities"), home.path() / "missing"});
    const auto installed = Catalogue::scanInstalledApplications();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].bundleId, "org.example.kept");
}

TEST_F(ActivityCaptureCatalogue, IconsBecomeSmallPNGsMadeOncePerApplication)
{
    const auto bundle = install("Applications", "Paint.app", "org.example.paint", "Paint");
    platform->fileInformation->setIcon(bundle, {solidIcon(200), {32, 32}});
    const auto first = Catalogue::searchResults("paint");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(first[0].iconDataUrl);
    const std::string prefix = "data:image/png;base64,";
    ASSERT_TRUE(first[0].iconDataUrl->starts_with(prefix));
    const auto png = base64Decoded(first[0].iconDataUrl->substr(prefix.size()));
    ASSERT_TRUE(png);
    const auto decoded = platform::Bitmap::decode(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 24);
    EXPECT_EQ(decoded->height(), 24);

    platform->fileInformation->setIcon(bundle, {solidIcon(20), {32, 32}});
    EXPECT_EQ(Catalogue::searchResults("paint")[0].iconDataUrl, first[0].iconDataUrl);

    // An icon that does not decode gives none, and is tried again next time.
    install("Applications", "Broken.app", "org.example.broken", "Broken");
    platform->fileInformation->setIcon(folder("Applications") / "Broken.app",
                                       {platform::Image{platform::ImageFormat::png, "\x89PNG\r\n\x1a\nbroken"}, {32, 32}});
    EXPECT_FALSE(Catalogue::searchResults("broken")[0].iconDataUrl);
    platform->fileInformation->setIcon(folder("Applications") / "Broken.app", {solidIcon(90), {32, 32}});
    EXPECT_TRUE(Catalogue::searchResults("broken")[0].iconDataUrl);
}

} // namespace
} // namespace nuvlo::testing
