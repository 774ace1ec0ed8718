// What a recording has captured reaches its own socket, once and in order, before its terminate,
// however far its backup writer (or its system-audio sender) is behind at the stop; the next
// recording starts from nothing and a late failure of the last one's socket changes nothing.
#include <future>
#include <thread>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include "LiveRecorderTest.h"
#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "Platform/Network/WebSocketTask.h"
#include "Support/AudioFeed.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::LiveTranscriptionPeer;

std::vector<double> clockMarkers(const LiveTranscriptionPeer::Connection& connection)
{
    std::vector<double> markers;
    for (const auto& text : connection.texts)
        if (text.find("native_stream_clock") != std::string::npos)
            markers.push_back(std::stod(text.substr(text.find("elapsed_seconds") + 17)));
    return markers;
}

// Everything came once, in order, behind its markers, and nothing after the terminate.
void expectCompleteBeforeTerminate(const LiveTranscriptionPeer::Connection& connection)
{
    EXPECT_TRUE(connection.terminated);
    EXPECT_EQ(connection.texts.back(), LiveSocketMessages::forceTerminate());
    EXPECT_EQ(connection.audioAfterTerminate, 0u);
    EXPECT_EQ(connection.audioBeforeTiming, 0u);
    EXPECT_EQ(connection.misplacedMarkers, 0u);
    EXPECT_EQ(connection.overlapBytes, 0u);
    EXPECT_EQ(connection.gapBytes, 0u);
}

std::exception_ptr connectionReset()
{
    return std::make_exception_ptr(boost::system::system_error(boost::asio::error::connection_reset));
}

class StopOrderTests : public testing::LiveRecorderTest, public ::testing::WithParamInterface<double> {};

TEST_P(StopOrderTests, WhatTheWriterHoldsAtTheStopGoesOnTheRecordingsSocketBehindItsMarkersBeforeTheTerminate)
{
    const double rate = GetParam();
    engines->setInputFormat(platform::audio::AudioFormat::float32(rate, 1));
    startRecording();
    testing::AudioFeed device({.declaredRate = rate, .trueRate = rate, .channels = 1, .bufferSpan = 100ms});
    feed(device, 1800ms);
    holdBackgroundPool();
    // Four blocks wait in the writer, across the marker due at 2 s.
    feed(device, 400ms);
    model().stopRecording(false);
    env.settle();
    EXPECT_FALSE(peer->connections().at(0).terminated);
    EXPECT_FALSE(model().microphoneWebSocketTask());
    releaseBackgroundPool();

    ASSERT_EQ(peer->connectionCount(), 1u);
    const auto connection = peer->connections()[0];
    expectCompleteBeforeTerminate(connection);
    const auto markers = clockMarkers(connection);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0], 0.0);
    EXPECT_GE(markers[1], 2.0);
    EXPECT_LT(markers[1], 2.1);
    const auto backup = microphoneBackup();
    // The device's 2.2 s, converted whole.
    EXPECT_EQ(backup.samples.size(), 2u * 35'200);
    EXPECT_EQ(peer->joinedAudio().size(), backup.samples.size());
    EXPECT_TRUE(peer->joinedAudio() == backup.samples);
}

INSTANTIATE_TEST_SUITE_P(Rates, StopOrderTests, ::testing::Values(16'000.0, 48'000.0),
                         [](const auto& info) { return std::to_string(int(info.param)) + "Hz"; });

class NextStartTests : public testing::LiveRecorderTest {
protected:
    LiveTranscriptionPeer::Connection connection(std::size_t index) const { return peer->connections().at(index); }
};

TEST_F(NextStartTests, ANewRecordingGetsNoneOfTheStalledOnesAudioAndItsOldSocketsFailureChangesNothing)
{
    startRecording();
    deliverChunks(10);
    const auto old = model().microphoneWebSocketTask();
    holdBackgroundPool();
    deliverChunks(3);
    model().stopRecording(false);
    startRecording();
    ASSERT_EQ(peer->connectionCount(), 2u);
    const auto current = model().microphoneWebSocketTask();
    EXPECT_NE(current, old);
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 0u);
    releaseBackgroundPool();

    expectCompleteBeforeTerminate(connection(0));
    EXPECT_EQ(connection(0).audioBytes, 13u * chunkFrames * 2);
    EXPECT_EQ(connection(1).audioBytes, 0u);
    model().handleError(connectionReset(), AudioSource::microphone, old);
    env.settle();
    deliverChunks(5);
    EXPECT_EQ(connection(1).audioBytes, 5u * chunkFrames * 2);
    EXPECT_EQ(peer->connectionCount(), 2u);
    EXPECT_EQ(model().microphoneWebSocketTask(), current);
    EXPECT_FALSE(model().microphoneRecording().reconnectInFlight);
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording);
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 0u);
}

struct TapFormat {
    double rate;
    std::uint32_t channels;
};

// The whole output recorded from a tap in the stand-in's wire rate, or in the usual 48 kHz stereo.
class SystemStopOrderTests : public testing::LiveRecorderTest, public ::testing::WithParamInterface<TapFormat> {
protected:
    static constexpr const char* systemSource = "System Audio";

    SystemStopOrderTests()
    {
        captureGlobalOutput(platform::audio::AudioStreamBasicDescription::float32(GetParam().rate, GetParam().channels, true));
    }
    LiveTranscriptionPeer::Connection system(std::size_t index) const { return peer->connections(systemSource).at(index); }
    // The backup holds `seconds` of the tap's audio, and the socket got all of it: at the wire
    // format byte for byte, otherwise as many 16 kHz samples.
    void expectStreamEqualsBackup(double seconds)
    {
        const auto [rate, channels] = GetParam();
        const auto backup = systemAudioBackup();
        ASSERT_EQ(backup.samples.size(), std::size_t(2 * seconds * rate * channels));
        const auto joined = peer->joinedAudio(systemSource);
        EXPECT_EQ(joined.size(), backup.samples.size() / channels * 16'000 / std::size_t(rate));
        if (rate == 16'000 && channels == 1) {
            EXPECT_TRUE(joined == backup.samples);
        }
    }
};

TEST_P(SystemStopOrderTests, WhatTheTapsQueueHoldsAtTheStopGoesOnTheRecordingsSocketBehindItsMarkersBeforeTheTerminate)
{
    startRecording();
    feedSystemTap(1800ms);
    // The queue falls further behind the tap with every cycle: they wait on it across the marker
    // due at 2 s.
    slowSystemTap(250ms);
    feedSystemTap(400ms);
    env.whileBlocked(1s, [&] { model().stopRecording(false); });
    env.settle();

    ASSERT_EQ(peer->connections(systemSource).size(), 1u);
    expectCompleteBeforeTerminate(system(0));
    // Each marker directly before the audio captured at its time (no misplaced marker), the
    // second on the first chunk from 2 s on.
    const auto markers = clockMarkers(system(0));
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0], 0.0);
    EXPECT_GE(markers[1], 2.0);
    EXPECT_LT(markers[1], 2.1);
    expectStreamEqualsBackup(2.2);
}

TEST_P(SystemStopOrderTests, AFirstBlockCapturedLateIsMarkedWhereItWasCaptured)
{
    startRecording();
    env.fastForwardBy(700ms);
    feedSystemTap(300ms);
    model().stopRecording(false);
    env.settle();
    ASSERT_EQ(peer->connections(systemSource).size(), 1u);
    const auto& texts = system(0).texts;
    const auto first = std::find_if(texts.begin(), texts.end(),
                                    [](const auto& text) { return text.find("native_stream_clock") != std::string::npos; });
    ASSERT_NE(first, texts.end());
    EXPECT_EQ(*first, LiveSocketMessages::streamClock(0.7));
}

TEST_P(SystemStopOrderTests, ANewRecordingGetsNoneOfTheStalledTapsAudioAndTheOldSocketsFailureChangesNothing)
{
    startRecording();
    feedSystemTap(1s);
    const auto old = model().systemAudioWebSocketTask();
    slowSystemTap(100ms);
    feedSystemTap(300ms);
    slowSystemTap({});
    env.whileBlocked(1s, [&] { model().stopRecording(false); });
    startRecording();
    ASSERT_EQ(peer->connections(systemSource).size(), 2u);
    const auto current = model().systemAudioWebSocketTask();
    EXPECT_NE(current, old);
    env.settle();

    expectCompleteBeforeTerminate(system(0));
    EXPECT_EQ(system(0).audioBytes, 13u * 3'200);
    EXPECT_EQ(system(1).audioBytes, 0u);
    EXPECT_EQ(model().systemAudioSender().retention().retainedBytes(), 0u);
    model().handleError(connectionReset(), AudioSource::systemAudio, old);
    env.settle();
    feedSystemTap(500ms);
    EXPECT_EQ(peer->connections(systemSource).size(), 2u);
    EXPECT_EQ(model().systemAudioWebSocketTask(), current);
    EXPECT_FALSE(model().systemAudioRecording().reconnectInFlight());
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording);
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    model().stopRecording(false);
    env.settle();
    // Its own meeting's timeline: all of its audio, behind its markers, before its terminate.
    EXPECT_TRUE(system(1).terminated);
    EXPECT_EQ(system(1).audioAfterTerminate, 0u);
    EXPECT_EQ(system(1).misplacedMarkers, 0u);
    EXPECT_EQ(system(1).audioBytes, 5u * 3'200);
}

INSTANTIATE_TEST_SUITE_P(TapFormats, SystemStopOrderTests,
                         ::testing::Values(TapFormat{16'000.0, 1}, TapFormat{48'000.0, 2}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.rate)) + "HzBy" + std::to_string(info.param.channels);
                         });

} // namespace
} // namespace nuvlo::meeting
