// The output route: read from the default output device's properties, overridden by the user's
// stored choice, and watched by polling every 2 s in virtual time.
#include <cstring>

#include <gtest/gtest.h>

#include "App/VoiceMode/VoiceOutputRouteDetector.h"
#include "App/VoiceMode/VoiceOutputRouteMonitor.h"
#include "Platform/Audio/AudioObjects.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using namespace platform::audio;
using platform::headless::HeadlessProcessAudio;

std::string routeBytes(std::uint32_t value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

class VoiceOutputRouteTest : public testing::PlatformTest {
protected:
    // The default output: a device of that transport whose data source is `source`.
    AudioObjectID plugIn(std::uint32_t transport, const char* source)
    {
        const auto device = platform.processAudio->setDefaultOutputDevice("output");
        platform.processAudio->setProperty(device, kAudioDevicePropertyTransportType, routeBytes(transport));
        platform.processAudio->setProperty(device, kAudioDevicePropertyDataSource,
                                           routeBytes(VoiceOutputRouteDetector::fourCharacterCode(source)));
        return device;
    }
};

TEST_F(VoiceOutputRouteTest, DetectsOnlyTheBuiltInDevicesSources)
{
    EXPECT_EQ(VoiceOutputRouteDetector::fourCharacterCode("hdpn"), 0x6864706Eu);
    struct Case {
        std::uint32_t transport;
        const char* source;
        VoiceOutputRoute route;
    };
    for (const auto& c : std::vector<Case>{{kAudioDeviceTransportTypeBuiltIn, "hdpn", VoiceOutputRoute::headphones},
                                           {kAudioDeviceTransportTypeBuiltIn, "ispk", VoiceOutputRoute::speaker},
                                           {kAudioDeviceTransportTypeBuiltIn, "line", VoiceOutputRoute::unknown},
                                           {kAudioDeviceTransportTypeBluetooth, "hdpn", VoiceOutputRoute::unknown},
                                           {kAudioDeviceTransportTypeUSB, "ispk", VoiceOutputRoute::unknown}}) {
        plugIn(c.transport, c.source);
        EXPECT_EQ(VoiceOutputRouteDetector::detectedRoute(), c.route) << c.source << " " << c.transport;
    }
    // Each read can fail, and a failed read is unknown.
    const auto device = plugIn(kAudioDeviceTransportTypeBuiltIn, "hdpn");
    for (const auto& [object, selector] : std::vector<std::pair<AudioObjectID, FourCharCode>>{
             {kAudioObjectSystemObject, kAudioHardwarePropertyDefaultOutputDevice},
             {device, kAudioDevicePropertyTransportType},
             {device, kAudioDevicePropertyDataSource}}) {
        platform.processAudio->failCalls(HeadlessProcessAudio::Call::propertyData, kAudioHardwareBadObjectError, object, selector);
        EXPECT_EQ(VoiceOutputRouteDetector::detectedRoute(), VoiceOutputRoute::unknown) << selector;
        platform.processAudio->clearFailures();
    }
    EXPECT_EQ(VoiceOutputRouteDetector::detectedRoute(), VoiceOutputRoute::headphones);
}

TEST_F(VoiceOutputRouteTest, TheStoredOverrideWinsWhenSpelledExactly)
{
    plugIn(kAudioDeviceTransportTypeBuiltIn, "hdpn");
    for (const auto& [stored, route] : std::vector<std::pair<std::string, VoiceOutputRoute>>{
             {"speaker", VoiceOutputRoute::speaker},
             {"Speaker", VoiceOutputRoute::headphones},
             {"automatic", VoiceOutputRoute::headphones},
             {"headphones", VoiceOutputRoute::headphones}}) {
        platform.userDefaults->standard()->set(VoiceOutputRouteMonitor::overrideKey, boost::json::string(stored));
        EXPECT_EQ(VoiceOutputRouteMonitor::resolvedRoute(), route) << stored;
    }
}

TEST_F(VoiceOutputRouteTest, PollingReportsAChangeOnceWithinTwoSeconds)
{
    const auto device = plugIn(kAudioDeviceTransportTypeBuiltIn, "ispk");
    auto monitor = std::make_shared<VoiceOutputRouteMonitor>();
    std::vector<VoiceOutputRoute> changes;
    monitor->onChange = [&](VoiceOutputRoute route) { changes.push_back(route); };
    monitor->start();
    monitor->start();
    EXPECT_EQ(monitor->effectiveRoute(), VoiceOutputRoute::speaker);
    env.fastForwardBy(5s);
    EXPECT_TRUE(changes.empty());

    platform.processAudio->setProperty(device, kAudioDevicePropertyDataSource,
                                       routeBytes(VoiceOutputRouteDetector::fourCharacterCode("hdpn")));
    env.fastForwardBy(2s);
    EXPECT_EQ(changes, (std::vector<VoiceOutputRoute>{VoiceOutputRoute::headphones}));
    env.fastForwardBy(10s);
    EXPECT_EQ(changes.size(), 1u);

    monitor->stop();
    platform.userDefaults->standard()->set(VoiceOutputRouteMonitor::overrideKey, "speaker");
    env.fastForwardBy(10s);
    EXPECT_EQ(changes.size(), 1u);
    monitor->refresh();
    monitor->refresh();
    EXPECT_EQ(changes, (std::vector<VoiceOutputRoute>{VoiceOutputRoute::headphones, VoiceOutputRoute::speaker}));
}

} // namespace
} // namespace nuvlo
