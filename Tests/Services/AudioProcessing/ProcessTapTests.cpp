#include <span>

#include <gtest/gtest.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/asio/strand.hpp>
#include <boost/json/serialize.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/ProcessTap.h"
#include "Services/AudioProcessing/SystemOutputTap.h"
#include "Support/PlatformTestEnvironment.h"
#include "TextErrorMessage.h"

namespace nuvlo::audio {
namespace {

using namespace platform::audio;
using Call = platform::headless::HeadlessProcessAudio::Call;

class ProcessTapTests : public testing::PlatformTest {
protected:
    ProcessTapTests() { outputDevice = audio.setDefaultOutputDevice("BuiltInSpeakerDevice"); }

    AudioProcess processFor(AudioObjectID object, int pid)
    {
        return AudioProcess{.id = pid, .kind = AudioProcess::Kind::app, .name = "Player", .objectID = object};
    }

    platform::headless::HeadlessProcessAudio& audio = *platform.processAudio;
    AudioObjectID outputDevice = 0;
};

TEST_F(ProcessTapTests, CoversTheApplicationsFamilyThatIsPlaying)
{
    const auto renderer = audio.addProcess({.pid = 813, .bundleID = "org.sample.Player.Helper.Renderer", .isRunningOutput = true});
    const auto idleHelper = audio.addProcess({.pid = 814, .bundleID = "org.sample.Player.Helper.GPU"});
    const auto other = audio.addProcess({.pid = 900, .bundleID = "org.other.App", .isRunningOutput = true});
    const auto player = audio.addProcess({.pid = 812, .bundleID = "org.sample.Player"});
    (void)idleHelper;
    (void)other;

    ProcessTap tap(processFor(player, 812), false);
    tap.activate();
    EXPECT_EQ(tap.errorMessage(), std::nullopt);
    ASSERT_EQ(audio.tapDescriptions().size(), 1u);
    const auto description = audio.tapDescriptions()[0];
    EXPECT_EQ(description.processes, (std::vector<AudioObjectID>{renderer, player}));
    EXPECT_FALSE(description.exclusive);
    EXPECT_EQ(description.muteBehavior, TapMuteBehavior::unmuted);
    EXPECT_EQ(description.name, std::nullopt);
    EXPECT_EQ(tap.tapStreamDescription(), AudioStreamBasicDescription::float32(48000, 2, true));

    ASSERT_EQ(audio.aggregateDescriptions().size(), 1u);
    const auto aggregate = audio.aggregateDescriptions()[0];
    std::vector<std::string> keys;
    for (const auto& entry : aggregate)
        keys.push_back(entry.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "uid", "master", "private", "stacked", "tapautostart",
                                              "subdevices", "taps"}));
    EXPECT_EQ(aggregate.at("name"), "Tap-812");
    EXPECT_EQ(aggregate.at("uid").as_string().size(), 36u);
    EXPECT_NE(aggregate.at("uid").as_string(), description.uuid);
    EXPECT_EQ(std::string(aggregate.at("uid").as_string()), boost::algorithm::to_upper_copy(std::string(aggregate.at("uid").as_string())));
    EXPECT_EQ(aggregate.at("master"), "BuiltInSpeakerDevice");
    EXPECT_EQ(aggregate.at("private"), true);
    EXPECT_EQ(aggregate.at("stacked"), false);
    EXPECT_EQ(aggregate.at("tapautostart"), true);
    EXPECT_EQ(boost::json::serialize(aggregate.at("subdevices")), R"([{"uid":"BuiltInSpeakerDevice"}])");
    EXPECT_EQ(boost::json::serialize(aggregate.at("taps")), R"([{"drift":true,"uid":")" + description.uuid + R"("}])");
}

TEST_F(ProcessTapTests, FamilyNamesForTaps)
{
    struct Case {
        std::string bundleID;
        std::string family;
    };
    for (const auto& [bundleID, family] : std::vector<Case>{{"org.sample.Player.Helper.Renderer", "org.sample.Player"},
                                                             {"org.sample.PlayerWebHelper.gpu", "org.sample"},
                                                             {"Helpers.org.sample", "Helpers.org.sample"},
                                                             {"org.sample.Player.helper", "org.sample.Player"},
                                                             {"org..sample.Player", "org.sample.Player"}})
        EXPECT_EQ(ProcessTap::parentBundleIDForProcessTap(bundleID), family) << bundleID;
}

TEST_F(ProcessTapTests, SelectionAloneWithoutBundleIdentifierOrList)
{
    const auto tool = audio.addProcess({.pid = 5, .isRunningOutput = true});
    ProcessTap tap(processFor(tool, 5), true);
    tap.activate();
    EXPECT_EQ(audio.tapDescriptions().back().processes, std::vector<AudioObjectID>{tool});
    EXPECT_EQ(audio.tapDescriptions().back().muteBehavior, TapMuteBehavior::mutedWhenTapped);

    const auto player = audio.addProcess({.pid = 6, .bundleID = "org.sample.Player", .isRunningOutput = true});
    audio.failCalls(Call::propertyDataSize, -1, kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList);
    ProcessTap listless(processFor(player, 6), false);
    listless.activate();
    EXPECT_EQ(audio.tapDescriptions().back().processes, std::vector<AudioObjectID>{player});
}

TEST_F(ProcessTapTests, FailuresShowInTheErrorMessage)
{
    const auto player = audio.addProcess({.pid = 812, .bundleID = "org.sample.Player"});
    struct Case {
        std::function<void()> arrange;
        std::string message;
        bool keepsTap;
    };
    const std::vector<Case> cases{
        {[&] { audio.failCalls(Call::createProcessTap, 560947818); }, "Process tap creation failed with error 560947818", false},
        {[&] { audio.failCalls(Call::propertyDataSize, -7, kAudioObjectSystemObject, kAudioHardwarePropertyDefaultSystemOutputDevice); },
         "Error reading data size for sOut/glob/main: -7", true},
        {[&] { audio.failCalls(Call::propertyText, -8, outputDevice); }, "Error reading data for uid /glob/main: -8", true},
        {[&] { audio.failCalls(Call::createAggregateDevice, -9); }, "Failed to create aggregate device: -9", true},
        {[&] { platform.processInfo->setOperatingSystemVersion({14, 1, 0}); },
         "Process audio tapping requires macOS 14.2 or later", false},
    };
    for (const auto& [arrange, message, keepsTap] : cases) {
        arrange();
        ProcessTap tap(processFor(player, 812), false);
        tap.activate();
        EXPECT_EQ(tap.errorMessage(), message);
        EXPECT_TRUE(tap.activated());
        EXPECT_EQ(tap.processTapID() != 0, keepsTap) << message;
        EXPECT_EQ(tap.aggregateDeviceID(), 0u);
        tap.invalidate();
        EXPECT_EQ(tap.processTapID(), 0u);
        audio.clearFailures();
        platform.processInfo->setOperatingSystemVersion({15, 0, 0});
    }
    // Nothing lingers once the taps are invalidated.
    for (auto object : audio.liveObjects())
        EXPECT_TRUE(object == kAudioObjectSystemObject || object == player || object == outputDevice) << object;
}

TEST_F(ProcessTapTests, LifecycleCreatesOnceAndTearsEverythingDown)
{
    const auto player = audio.addProcess({.pid = 812, .bundleID = "org.sample.Player"});
    {
        ProcessTap never(processFor(player, 812), false);
        never.invalidate();
    }
    EXPECT_TRUE(audio.calls().empty());

    auto tap = std::make_shared<ProcessTap>(processFor(player, 812), false);
    tap->activate();
    tap->activate();
    EXPECT_EQ(audio.tapDescriptions().size(), 1u);
    const auto tapObject = tap->processTapID();
    const auto device = tap->aggregateDeviceID();
    ASSERT_NE(device, 0u);

    auto queue = boost::asio::make_strand(env.runtime().backgroundExecutor());
    int invalidations = 0;
    tap->run(queue, [](auto&&...) {}, [&invalidations](ProcessTap&) { ++invalidations; });
    EXPECT_TRUE(audio.isRunning(device));
    tap->invalidate();
    EXPECT_EQ(invalidations, 1);
    EXPECT_FALSE(tap->activated());
    EXPECT_FALSE(audio.objectExists(tapObject));
    EXPECT_FALSE(audio.objectExists(device));
    EXPECT_EQ(tap->tapStreamDescription(), AudioStreamBasicDescription::float32(48000, 2, true));

    tap->activate();
    EXPECT_EQ(audio.tapDescriptions().size(), 2u);
    const auto again = tap->aggregateDeviceID();
    tap.reset();
    EXPECT_FALSE(audio.objectExists(again));
}

// The process ends by taking the environment away before what it installed goes: a running tap
// still tears down on the port it was made on, and throws nothing.
TEST_F(ProcessTapTests, ARunningTapTearsDownOnItsOwnPortOnceTheEnvironmentIsGone)
{
    const auto player = audio.addProcess({.pid = 812, .bundleID = "org.sample.Player"});
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(AudioObjectID& tapObject, AudioObjectID& device,
                                            std::function<void()>& invalidate)>
            runTap;
    };
    auto queue = boost::asio::make_strand(env.runtime().backgroundExecutor());
    const auto start = [&]<class Tap>(std::shared_ptr<Tap> tap, AudioObjectID& tapObject, AudioObjectID& device,
                                      std::function<void()>& invalidate) {
        tap->activate();
        tap->run(queue, [](auto&&...) {}, [](Tap&) {});
        tapObject = tap->processTapID();
        device = tap->aggregateDeviceID();
        invalidate = [tap] { tap->invalidate(); };
        return std::shared_ptr<void>(tap);
    };
    const std::vector<Case> cases{
        {"an application's tap",
         [&](auto& tapObject, auto& device, auto& invalidate) {
             return start(std::make_shared<ProcessTap>(processFor(player, 812), false), tapObject, device, invalidate);
         }},
        {"the system output's tap",
         [&](auto& tapObject, auto& device, auto& invalidate) {
             return start(std::make_shared<SystemOutputTap>(), tapObject, device, invalidate);
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        AudioObjectID tapObject = 0;
        AudioObjectID device = 0;
        std::function<void()> invalidate;
        auto tap = row.runTap(tapObject, device, invalidate);
        ASSERT_TRUE(audio.isRunning(device));
        platform::resetEnvironment();
        EXPECT_NO_THROW(invalidate());
        platform::installEnvironment(platform.environment());
        EXPECT_FALSE(audio.isRunning(device));
        EXPECT_FALSE(audio.objectExists(device));
        EXPECT_FALSE(audio.objectExists(tapObject));
    }
}

TEST_F(ProcessTapTests, RunFailuresAreThrown)
{
    const auto player = audio.addProcess({.pid = 812, .bundleID = "org.sample.Player"});
    auto queue = boost::asio::make_strand(env.runtime().backgroundExecutor());
    ProcessTap tap(processFor(player, 812), false);
    tap.activate();
    audio.failCalls(Call::createIOProc, -20);
    EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, {}); }), "Failed to create device I/O proc: -20");
    audio.clearFailures();
    audio.failCalls(Call::startDevice, -21);
    EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, {}); }), "Failed to start audio device: -21");

    ProcessTap failed(processFor(player, 812), false);
    audio.failCalls(Call::createProcessTap, -1);
    failed.activate();
    EXPECT_EQ(messageOf([&] { failed.run(queue, [](auto&&...) {}, {}); }),
              "Failed to create device I/O proc: " + std::to_string(kAudioHardwareBadDeviceError));
}

// A tap whose activation never made its device, never activated or failed at any step: `run`
// fails as on a missing device and calls nothing of the port, and the teardown only removes
// what the activation made.
TEST_F(ProcessTapTests, RunWithoutADeviceFailsAndCallsNothing)
{
    const auto player = audio.addProcess({.pid = 812, .bundleID = "org.sample.Player"});
    struct Case {
        const char* name;
        std::function<void()> arrange; // nothing: the tap is never activated
    };
    const std::vector<Case> cases{
        {"never activated", nullptr},
        {"an older system", [&] { platform.processInfo->setOperatingSystemVersion({14, 1, 0}); }},
        {"the tap's creation", [&] { audio.failCalls(Call::createProcessTap, -1); }},
        {"the output device's read",
         [&] { audio.failCalls(Call::propertyDataSize, -7, kAudioObjectSystemObject, kAudioHardwarePropertyDefaultSystemOutputDevice); }},
        {"the output device's UID", [&] { audio.failCalls(Call::propertyText, -8, outputDevice); }},
        {"the tap's format", [&] { audio.failCalls(Call::propertyData, -6, std::nullopt, kAudioTapPropertyFormat); }},
        {"the aggregate device's creation", [&] { audio.failCalls(Call::createAggregateDevice, -9); }},
    };
    auto queue = boost::asio::make_strand(env.runtime().backgroundExecutor());
    const auto missingDevice = "Failed to create device I/O proc: " + std::to_string(kAudioHardwareBadDeviceError);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        {
            ProcessTap tap(processFor(player, 812), false);
            if (row.arrange) {
                row.arrange();
                tap.activate();
                audio.clearFailures();
                platform.processInfo->setOperatingSystemVersion({15, 0, 0});
            }
            const auto callsBefore = audio.calls().size();
            int invalidations = 0;
            EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, [&invalidations](ProcessTap&) { ++invalidations; }); }),
                      missingDevice);
            EXPECT_EQ(audio.calls().size(), callsBefore);
            EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, {}); }), missingDevice);
            tap.invalidate();
            EXPECT_EQ(invalidations, 0); // the second run replaced its handler
            const auto calls = audio.calls();
            for (const auto& call : std::span(calls).subspan(callsBefore))
                EXPECT_EQ(call.call, Call::destroyProcessTap);
        }
        if (!row.arrange) {
            EXPECT_TRUE(audio.calls().empty());
        }
        for (auto object : audio.liveObjects())
            EXPECT_TRUE(object == kAudioObjectSystemObject || object == player || object == outputDevice) << object;
    }
    // The system output's tap, active without a device.
    const auto systemMissingDevice =
        "Failed to create global system output I/O proc: " + std::to_string(kAudioHardwareBadDeviceError);
    for (const auto& row : std::vector<Case>{cases[1], cases[2], cases[5], cases[6]}) {
        SCOPED_TRACE(std::string("the system output's tap: ") + row.name);
        SystemOutputTap tap;
        row.arrange();
        tap.activate();
        audio.clearFailures();
        platform.processInfo->setOperatingSystemVersion({15, 0, 0});
        const auto callsBefore = audio.calls().size();
        EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, [](SystemOutputTap&) {}); }), systemMissingDevice);
        EXPECT_EQ(audio.calls().size(), callsBefore);
        tap.invalidate();
        const auto calls = audio.calls();
        for (const auto& call : std::span(calls).subspan(callsBefore))
            EXPECT_EQ(call.call, Call::destroyProcessTap);
    }
}

class SystemOutputTapTests : public ProcessTapTests {};

TEST_F(SystemOutputTapTests, ExcludesThisProcessAndRunsOncePerActivation)
{
    const auto own = audio.addProcess({.pid = int(platform.processInfo->processIdentifier())});
    SystemOutputTap tap;
    auto queue = boost::asio::make_strand(env.runtime().backgroundExecutor());
    EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, [](SystemOutputTap&) {}); }),
              "Global system output tap is not active");
    tap.activate();
    EXPECT_EQ(tap.errorMessage(), std::nullopt);
    const auto description = audio.tapDescriptions().back();
    EXPECT_TRUE(description.exclusive);
    EXPECT_EQ(description.processes, std::vector<AudioObjectID>{own});
    EXPECT_EQ(description.name, "Nuvlo System Audio");
    EXPECT_EQ(audio.aggregateDescriptions().back().at("name"), "Nuvlo System Audio");
    EXPECT_EQ(audio.aggregateDescriptions().back().size(), 8u);

    tap.run(queue, [](auto&&...) {}, [](SystemOutputTap&) {});
    EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, [](SystemOutputTap&) {}); }),
              "Global system output tap is already running");
    tap.invalidate();

    audio.removeObject(own);
    SystemOutputTap everything;
    everything.activate();
    EXPECT_TRUE(audio.tapDescriptions().back().processes.empty());
}

TEST_F(SystemOutputTapTests, FailuresShowInTheErrorMessage)
{
    struct Case {
        std::function<void()> arrange;
        std::string message;
    };
    const std::vector<Case> cases{
        {[&] { audio.failCalls(Call::createProcessTap, -5); }, "Global system output tap creation failed with error -5"},
        {[&] { audio.failCalls(Call::propertyData, -6, std::nullopt, kAudioTapPropertyFormat); },
         "Error reading data for tmft/glob/main: -6"},
        {[&] { audio.failCalls(Call::createAggregateDevice, -9); },
         "Failed to create global system output aggregate device: -9"},
        {[&] { platform.processInfo->setOperatingSystemVersion({13, 6, 0}); },
         "Global system output capture requires macOS 14.2 or later"},
    };
    for (const auto& [arrange, message] : cases) {
        arrange();
        SystemOutputTap tap;
        tap.activate();
        EXPECT_EQ(tap.errorMessage(), message);
        if (message.starts_with("Failed to create global")) {
            EXPECT_EQ(tap.processTapID(), 0u); // destroyed at once
        }
        audio.clearFailures();
        platform.processInfo->setOperatingSystemVersion({15, 0, 0});
    }

    auto queue = boost::asio::make_strand(env.runtime().backgroundExecutor());
    SystemOutputTap tap;
    tap.activate();
    audio.failCalls(Call::startDevice, -30);
    EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, [](SystemOutputTap&) {}); }),
              "Failed to start global system output aggregate device: -30");
    EXPECT_EQ(messageOf([&] { tap.run(queue, [](auto&&...) {}, [](SystemOutputTap&) {}); }),
              "Global system output tap is already running");
}

} // namespace
} // namespace nuvlo::audio
