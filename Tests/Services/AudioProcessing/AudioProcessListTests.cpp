#include <gtest/gtest.h>

#include "Services/AudioProcessing/AudioProcessController.h"
#include "Support/Logging/DevLogger.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::audio {
namespace {

using namespace platform::audio;
using platform::ContentType;
using platform::RunningApplication;
using Call = platform::headless::HeadlessProcessAudio::Call;

const std::filesystem::path playerApp = "/Applications/Player.app";
const std::filesystem::path helperApp = playerApp / "Contents/Frameworks/Player Helper.app";

// An application, its renderer helper (a helper application inside the application) and a
// command-line tool, as the system lists them.
class AudioProcessListTests : public testing::PlatformTest {
protected:
    AudioProcessListTests()
    {
        auto& files = *platform.fileInformation;
        files.setContentType(playerApp, ContentType::applicationBundle);
        files.setContentType(helperApp, ContentType::applicationBundle);
        files.setContentType(playerApp / "Contents", ContentType::folder);
        files.setBundleInfo(playerApp, {{"CFBundleName", "Player"}});
        files.setBundleInfo(helperApp, {{"CFBundleName", "Player Helper"}, {"CFBundleIdentifier", "org.sample.Player.helper"}});
        playerObject = audio.addProcess({.pid = 100, .bundleID = "org.sample.Player", .isRunning = false});
        helperObject = audio.addProcess({.pid = 101, .bundleID = "org.sample.Player.helper", .isRunning = true});
        toolObject = audio.addProcess({.pid = 102, .isRunning = false});
        platform.processTable->setProcess(101, "Player Helper", helperApp / "Contents/MacOS/Player Helper");
        platform.processTable->setProcess(102, "soundtool", "/usr/local/bin/soundtool");
        platform.workspace->setRunningApplications({player()});
    }

    static RunningApplication player()
    {
        return {.processIdentifier = 100, .bundleIdentifier = "org.sample.Player", .localizedName = "Player",
                .bundlePath = playerApp};
    }

    platform::headless::HeadlessProcessAudio& audio = *platform.processAudio;
    AudioObjectID playerObject = 0;
    AudioObjectID helperObject = 0;
    AudioObjectID toolObject = 0;
};

TEST_F(AudioProcessListTests, DescribesAppsHelpersAndToolsAndGroupsThem)
{
    auto controller = std::make_shared<AudioProcessController>();
    controller->activate();

    const auto& processes = controller->processes();
    ASSERT_EQ(processes.size(), 3u);
    const auto find = [&](int pid) { return *std::find_if(processes.begin(), processes.end(), [pid](const auto& p) { return p.id == pid; }); };

    const auto app = find(100);
    EXPECT_EQ(app.kind, AudioProcess::Kind::app);
    EXPECT_EQ(app.name, "Player");
    EXPECT_EQ(app.bundleURL, playerApp);
    EXPECT_EQ(app.objectID, playerObject);

    const auto helper = find(101);
    EXPECT_EQ(helper.kind, AudioProcess::Kind::app);
    EXPECT_EQ(helper.bundleURL, helperApp);
    EXPECT_EQ(helper.bundleID, "org.sample.Player.helper");
    EXPECT_EQ(helper.name, "Player Helper"); // the resolver's name for the family and the helper bundle
    EXPECT_TRUE(helper.audioActive);

    const auto tool = find(102);
    EXPECT_EQ(tool.kind, AudioProcess::Kind::process);
    EXPECT_EQ(tool.name, "soundtool");
    EXPECT_EQ(tool.bundleURL, std::nullopt);
    EXPECT_EQ(tool.icon(), platform.fileInformation->icon(ContentType::unixExecutable));
    EXPECT_EQ(app.icon().size, (platform::Size{20, 20}));
    EXPECT_EQ(app.icon().image, platform.fileInformation->icon(playerApp).image);

    const auto& groups = controller->processGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].id, "active-audio");
    EXPECT_EQ(groups[0].title, "Currently Producing Audio");
    EXPECT_EQ(groups[0].processes, std::vector{helper});
    EXPECT_EQ(groups[1].title, "Apps");
    EXPECT_EQ(groups[1].processes, std::vector{app});
    EXPECT_EQ(groups[2].id, "process");
    EXPECT_EQ(groups[2].title, "Processes");
    EXPECT_EQ(groups[2].processes, std::vector{tool});
}

TEST_F(AudioProcessListTests, ProcessesWithoutFactsAreNamedFromCoreAudio)
{
    struct Case {
        std::optional<std::string> bundleID;
        std::string name;
    };
    for (const auto& [bundleID, name] : std::vector<Case>{{"org.sample.daemon", "daemon"}, {std::nullopt, "Unknown (555)"}, {"org.sample.", "Unknown (555)"}}) {
        const auto object = audio.addProcess({.pid = 555, .bundleID = bundleID});
        const auto process = AudioProcess::fromProcess(object, 555);
        EXPECT_EQ(process.name, name);
        EXPECT_EQ(process.kind, AudioProcess::Kind::process);
        EXPECT_EQ(process.bundleURL, std::nullopt);
        audio.removeObject(object);
    }
    EXPECT_EQ(AudioProcess::fromApplication({.processIdentifier = 7}, 1).name, "Unknown 7");
    EXPECT_EQ(AudioProcess::fromApplication({.processIdentifier = 7, .bundlePath = "/A/Some Thing.app"}, 1).name, "Some Thing");
}

TEST_F(AudioProcessListTests, GroupsSortActiveNamesInTheFileViewersOrder)
{
    std::vector<AudioProcess> processes;
    for (const auto* name : {"alpha 10", "Alpha 2", "alpha"})
        processes.push_back(AudioProcess{.name = name, .audioActive = true});
    processes.push_back(AudioProcess{.id = 1, .kind = AudioProcess::Kind::process, .name = "z"});
    processes.push_back(AudioProcess{.id = 2, .kind = AudioProcess::Kind::process, .name = "a"});
    const auto groups = AudioProcessGroup::groups(processes);
    ASSERT_EQ(groups.size(), 2u);
    std::vector<std::string> names;
    for (const auto& process : groups[0].processes)
        names.push_back(process.name);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Alpha 2", "alpha 10"}));
    EXPECT_EQ(groups[1].processes[0].name, "z"); // kind groups keep the input order

    EXPECT_TRUE(AudioProcessGroup::groups({}).empty());
}

TEST_F(AudioProcessListTests, ReloadsCoalesceLaunchesIntoOneQueuedReload)
{
    std::vector<DevLogEntry> warnings;
    auto tap = DevLogger::shared().tap([&warnings](const DevLogEntry& entry) {
        if (entry.level == DevLogLevel::warning)
            warnings.push_back(entry);
    });
    auto controller = std::make_shared<AudioProcessController>();
    controller->activate();
    ASSERT_EQ(controller->processes().size(), 3u);

    auto launched = [&](int pid, const char* name) {
        audio.addProcess({.pid = pid, .isRunning = false});
        auto apps = platform.workspace->runningApplications();
        apps.push_back({.processIdentifier = pid, .localizedName = name});
        platform.workspace->setRunningApplications(apps);
    };
    launched(200, "First");
    EXPECT_TRUE(controller->isReloadInFlight());
    launched(201, "Second");
    launched(202, "Third");
    launched(203, "Fourth");
    ASSERT_TRUE(env.runUntil([&] { return !controller->isReloadInFlight(); }));

    EXPECT_EQ(controller->processes().size(), 7u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "[WARN] Audio process list reload took 0 ms for 7 processes and covered 3 "
                                "application-list notification(s)");
    EXPECT_EQ(warnings[0].context, "AudioProcessController");
}

TEST_F(AudioProcessListTests, FailuresAreLoggedAndKeepWhatWasListed)
{
    auto controller = std::make_shared<AudioProcessController>();
    controller->activate();
    const auto before = controller->processes();

    audio.failCalls(Call::propertyData, -3, toolObject, kAudioProcessPropertyPID);
    platform.workspace->setRunningApplications({player()});
    ASSERT_TRUE(env.runUntil([&] { return !controller->isReloadInFlight(); }));
    EXPECT_EQ(controller->processes().size(), 2u);

    audio.failCalls(Call::propertyDataSize, -50, kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList);
    platform.workspace->setRunningApplications({player()});
    ASSERT_TRUE(env.runUntil([&] { return !controller->isReloadInFlight(); }));
    EXPECT_EQ(controller->processes().size(), 2u);

    std::vector<std::string> errors;
    for (const auto& entry : platform.systemLog->entries())
        if (entry.level == platform::LogLevel::error && entry.category == "AudioProcessController")
            errors.push_back(entry.message);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Failed to initialize process with object ID #" + std::to_string(toolObject)
                              + ": Error reading data for ppid/glob/main: -3",
                          "Error reading process list: Error reading data size for prs#/glob/main: -50"}));
}

TEST_F(AudioProcessListTests, OwnApplicationIsDescribedFromItsProcess)
{
    const int own = int(platform.processInfo->processIdentifier());
    const auto object = audio.addProcess({.pid = own, .bundleID = "com.nuvlo.client"});
    auto apps = platform.workspace->runningApplications();
    apps.push_back({.processIdentifier = own, .bundleIdentifier = "com.nuvlo.client", .localizedName = "Nuvlo"});
    platform.workspace->setRunningApplications(apps);

    auto controller = std::make_shared<AudioProcessController>();
    controller->activate();
    const auto& processes = controller->processes();
    auto self = std::find_if(processes.begin(), processes.end(), [object](const auto& p) { return p.objectID == object; });
    ASSERT_NE(self, processes.end());
    EXPECT_EQ(self->kind, AudioProcess::Kind::process);
    EXPECT_EQ(self->name, "client");
}

} // namespace
} // namespace nuvlo::audio
