#include <cstring>

#include <gtest/gtest.h>

#include "Services/AudioProcessing/AudioObjectProperties.h"
#include "Support/PlatformTestEnvironment.h"
#include "TextErrorMessage.h"

namespace nuvlo::audio {
namespace {

using namespace platform::audio;
using Call = platform::headless::HeadlessProcessAudio::Call;

template <typename T>
std::string bytesOf(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

class AudioObjectPropertiesTests : public testing::PlatformTest {
protected:
    platform::headless::HeadlessProcessAudio& audio = *platform.processAudio;
};

TEST_F(AudioObjectPropertiesTests, CodesAndAddressesPrintUpToTheirFirstZeroByte)
{
    struct Case {
        FourCharCode code;
        std::string text;
    };
    for (const auto& [code, text] : std::vector<Case>{{0x70727323, "prs#"},
                                                       {0x00616263, ""},
                                                       {0x61620063, "ab"},
                                                       {fourCC("uid "), "uid "},
                                                       {0x61ff6263, "a\xEF\xBF\xBD" "bc"}})
        EXPECT_EQ(fourCharString(code), text) << std::hex << code;

    EXPECT_EQ(description(globalAddress(kAudioProcessPropertyBundleID)), "pbid/glob/main");
    EXPECT_EQ(description({kAudioProcessPropertyBundleID, kAudioObjectPropertyScopeGlobal, 1}), "pbid/glob/");
}

TEST_F(AudioObjectPropertiesTests, ReadFailuresNameTheAddressAndTheStatus)
{
    audio.failCalls(Call::propertyDataSize, -50, kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList);
    EXPECT_EQ(messageOf([] { readProcessList(kAudioObjectSystemObject); }),
              "Error reading data size for prs#/glob/main: -50");
    audio.clearFailures();

    audio.failCalls(Call::propertyData, 1852797029, kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList);
    audio.addProcess({.pid = 10});
    EXPECT_EQ(messageOf([] { readProcessList(kAudioObjectSystemObject); }),
              "Error reading array for prs#/glob/main: 1852797029");
    audio.clearFailures();

    const auto process = audio.addProcess({.pid = 11});
    audio.failCalls(Call::propertyData, -1, process, kAudioProcessPropertyPID);
    EXPECT_EQ(messageOf([&] { read<std::int32_t>(process, globalAddress(kAudioProcessPropertyPID), -1); }),
              "Error reading data for ppid/glob/main: -1");
}

TEST_F(AudioObjectPropertiesTests, ProcessListTakesWholeIdentifiersOfTheReportedSize)
{
    const auto a = audio.addProcess({.pid = 1});
    const auto b = audio.addProcess({.pid = 2});
    EXPECT_EQ(readProcessList(kAudioObjectSystemObject), (std::vector<AudioObjectID>{a, b}));

    audio.setProperty(kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList,
                      bytesOf(std::array<AudioObjectID, 2>{7, 8}) + std::string("\x01\x02", 2));
    EXPECT_EQ(readProcessList(kAudioObjectSystemObject), (std::vector<AudioObjectID>{7, 8}));

    audio.setProperty(kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList, "\x01\x02");
    EXPECT_TRUE(readProcessList(kAudioObjectSystemObject).empty());
}

TEST_F(AudioObjectPropertiesTests, SystemObjectOperationsRefuseOtherObjectsWithoutAsking)
{
    EXPECT_EQ(messageOf([] { readProcessList(42); }), "Only supported for the system object.");
    EXPECT_EQ(messageOf([] { translatePIDToProcessObjectID(42, 1); }), "Only supported for the system object.");
    EXPECT_TRUE(audio.calls().empty());
}

TEST_F(AudioObjectPropertiesTests, TranslatesProcessIdentifiersToTheirObjects)
{
    const auto player = audio.addProcess({.pid = 812});
    EXPECT_EQ(translatePIDToProcessObjectID(kAudioObjectSystemObject, 812), player);
    EXPECT_EQ(messageOf([] { translatePIDToProcessObjectID(kAudioObjectSystemObject, 4242); }),
              "Invalid process identifier: 4242");

    audio.failCalls(Call::propertyData, -10, kAudioObjectSystemObject, kAudioHardwarePropertyTranslatePIDToProcessObject);
    EXPECT_EQ(messageOf([] { translatePIDToProcessObjectID(kAudioObjectSystemObject, 812); }),
              "Error reading data for id2p/glob/main: -10");
}

TEST_F(AudioObjectPropertiesTests, BundleIdentifierIsNoneWhenEmptyOrUnreadable)
{
    const auto player = audio.addProcess({.pid = 1, .bundleID = "org.sample.Player"});
    const auto tool = audio.addProcess({.pid = 2, .bundleID = ""});
    const auto broken = audio.addProcess({.pid = 3, .bundleID = "org.sample.Broken"});
    audio.failCalls(Call::propertyText, -1, broken);
    EXPECT_EQ(readProcessBundleID(player), "org.sample.Player");
    EXPECT_EQ(readProcessBundleID(tool), std::nullopt);
    EXPECT_EQ(readProcessBundleID(broken), std::nullopt);
    EXPECT_EQ(readProcessBundleID(9999), std::nullopt);
}

TEST_F(AudioObjectPropertiesTests, ValuesKeepTheDefaultsBytesAndNeverOverflow)
{
    const auto process = audio.addProcess({.pid = 1, .isRunning = true});
    // A 4-byte flag read into 64 bits keeps the default's upper bytes.
    EXPECT_EQ(read<std::int64_t>(process, globalAddress(kAudioProcessPropertyIsRunning), 0), 1);
    EXPECT_EQ(read<std::int64_t>(process, globalAddress(kAudioProcessPropertyIsRunning), std::int64_t(1) << 40),
              (std::int64_t(1) << 40) | 1);

    // A property larger than the value is cut to the value.
    audio.setProperty(process, kAudioProcessPropertyPID, bytesOf(std::int64_t(0x1111111122222222)));
    struct Guarded {
        std::int32_t value = -1;
        std::int32_t guard = 77;
    } guarded;
    guarded.value = read<std::int32_t>(process, globalAddress(kAudioProcessPropertyPID), -1);
    EXPECT_EQ(guarded.value, 0x22222222);
    EXPECT_EQ(guarded.guard, 77);

    EXPECT_EQ(messageOf([] { read<std::int32_t>(9999, globalAddress(kAudioProcessPropertyPID), -1); }),
              "Error reading data size for ppid/glob/main: " + std::to_string(kAudioHardwareBadObjectError));
}

} // namespace
} // namespace nuvlo::audio
