#include <sndfile.h>

#include <gtest/gtest.h>

#include "LiveRecorderTest.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "Support/StartedTask.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::LiveTranscriptionPeer;

class MicrophoneEngineTests : public testing::LiveRecorderTest {
protected:
    bool recovered()
    {
        return !model().microphoneRecording().reconnectInFlight && model().connectionState.get() == ConnectionState::recording
               && model().microphoneInputRecoveryState.get() == MicrophoneInputRecoveryState{};
    }
};

TEST_F(MicrophoneEngineTests, FourStallsAreRecoveredTheFifthGivesTheMicrophoneUpAndTheRecordingGoesOn)
{
    startRecording();
    for (int stall = 1; stall <= 4; ++stall) {
        env.fastForwardBy(6s);
        waitFor([&] { return recovered(); });
        SCOPED_TRACE(stall);
        EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, stall);
        EXPECT_EQ(engines->engines().size(), std::size_t(stall + 1));
        EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    }
    env.fastForwardBy(6s);

    EXPECT_EQ(model().microphoneInputRecoveryState.get(),
              MicrophoneInputRecoveryState::failed("The microphone stopped delivering audio."));
    EXPECT_EQ(model().statusMessage.get(), "Microphone unavailable. Retry microphone to continue capture.");
    EXPECT_EQ(model().connectionState.get(), ConnectionState::error);
    EXPECT_TRUE(model().isRecording.get());
    EXPECT_EQ(model().audioEngine(), nullptr);
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 0);
    // Given up, the microphone is not watched any more.
    env.fastForwardBy(12s);
    EXPECT_EQ(engines->engines().size(), 5u);
}

TEST_F(MicrophoneEngineTests, ANewRecordingCountsNoneOfTheLastOnesStalls)
{
    startRecording();
    for (int stall = 1; stall <= 4; ++stall) {
        env.fastForwardBy(6s);
        waitFor([&] { return recovered(); });
    }
    model().stopRecording(false);
    env.settle();

    startRecording();
    env.fastForwardBy(6s);
    waitFor([&] { return recovered() || model().connectionState.get() == ConnectionState::error; });
    EXPECT_TRUE(recovered()) << model().statusMessage.get();
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 1);
    EXPECT_NE(model().audioEngine(), nullptr);
}

TEST_F(MicrophoneEngineTests, ABufferAfterARestartClearsTheStallCountAtTheNextTick)
{
    startRecording();
    env.fastForwardBy(6s);
    waitFor([&] { return recovered(); });
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 1);
    deliverNow(chunkFrames);
    env.fastForwardBy(1s);
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 0);
}

TEST_F(MicrophoneEngineTests, ADeviceChangeReconnectsAndRestartsAndAnOldEnginesChangeIsIgnored)
{
    startRecording();
    deliverChunks(3);
    std::vector<std::string> statuses;
    auto tap = model().statusMessage.subscribeToChanges([&statuses](const std::string& status) { statuses.push_back(status); });
    const auto first = engines->engines().back();
    first->changeConfiguration(true);
    env.fastForwardBy(0s);
    waitFor([&] { return recovered() && engines->engines().size() == 2; });
    EXPECT_EQ(statuses.front(), "Microphone changed. Reconnecting...") << ::testing::PrintToString(statuses);
    EXPECT_EQ(statuses.back(), "Recording and transcribing...");
    deliverChunks(3);
    EXPECT_EQ(peer->connectionCount(), 2u);
    EXPECT_EQ(peer->joinedAudio(), capturedAudio());
    // The replaced engine no longer speaks for the microphone.
    first->changeConfiguration(false);
    env.settle();
    EXPECT_EQ(engines->engines().size(), 2u);
    EXPECT_TRUE(recovered());
}

TEST_F(MicrophoneEngineTests, ARecoveryBegunBeforeAStopDoesNothingAfterIt)
{
    startRecording();
    LiveTranscriptionPeer::Policy slow;
    slow.firstMessageDelay = 5s;
    peer->setPolicy(slow);
    engines->engines().back()->changeConfiguration(true);
    env.fastForwardBy(0s);
    waitFor([&] { return peer->connectionCount() == 2; });
    model().stopRecording(false);
    env.fastForwardBy(10s);

    EXPECT_FALSE(model().isRecording.get());
    EXPECT_EQ(model().audioEngine(), nullptr);
    EXPECT_EQ(model().microphoneInputRecoveryState.get(), MicrophoneInputRecoveryState{});
    EXPECT_EQ(model().statusMessage.get(), "Ready to start transcription");
    EXPECT_EQ(model().connectionState.get(), ConnectionState::ready);
    EXPECT_FALSE(model().microphoneRecording().reconnectInFlight);
    EXPECT_EQ(engines->engines().size(), 1u);
}

TEST_F(MicrophoneEngineTests, AudioDeclaredAtFortyEightKilohertzThatRunsAtFortyFourOneIsSentWholeAndBackedUp)
{
    engines->setInputFormat(platform::audio::AudioFormat::float32(48'000, 2));
    LiveTranscriptionPeer::Policy firstPart;
    firstPart.acknowledging = LiveTranscriptionPeer::Acknowledging::firstN;
    firstPart.n = 20;
    peer->setPolicy(firstPart);
    startRecording();
    // 100 ms of stereo noise a buffer, at the true rate, under the declared one.
    testing::AudioFeed device({.declaredRate = 48'000, .trueRate = 44'100, .channels = 2, .bufferSpan = 100ms});
    feed(device, 3s);
    peer->setPolicy({});
    backend->dropConnections();
    feed(device, 3s);
    EXPECT_EQ(peer->connectionCount(), 2u) << model().statusMessage.get();
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording) << model().statusMessage.get();
    feed(device, 1s);
    model().stopRecording(false);
    env.settle();

    const auto connections = peer->connections();
    EXPECT_GT(connections.at(0).audioBytes, 0u);
    for (const auto& connection : connections) {
        EXPECT_EQ(connection.gapBytes, 0u);
        EXPECT_EQ(connection.disagreeingBytes, 0u);
    }
    EXPECT_EQ(connections.back().texts.back(), R"({"action":"force_terminate","reason":"shutdown"})");
    const auto backup = microphoneBackup();
    EXPECT_EQ(backup.sampleRate, 16'000);
    EXPECT_EQ(backup.channels, 1);
    EXPECT_EQ(backup.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(peer->joinedAudio().size(), backup.samples.size());
    EXPECT_TRUE(peer->joinedAudio() == backup.samples);
    // 16,000 frames a second of true time once the estimate took over from the declared rate,
    // in its first seconds.
    EXPECT_GT(backup.samples.size() / 2, 6 * 16'000u);
    EXPECT_LT(backup.samples.size() / 2, 7 * 16'000u);
}

TEST_F(MicrophoneEngineTests, AnUnconvertibleBufferIsDroppedAndCaptureGoesOn)
{
    startRecording();
    deliverChunks(2);
    // No channel: nothing can convert it.
    auto refused = *platform::audio::PCMBuffer::make(platform::audio::AudioFormat{16'000, 0}, chunkFrames);
    refused.setFrameLength(chunkFrames);
    ASSERT_TRUE(deliver(refused));
    deliverChunks(3);
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording) << model().statusMessage.get();
    waitFor([&] { return peer->joinedAudio().size() == capturedAudio().size(); });
    EXPECT_TRUE(peer->joinedAudio() == capturedAudio());
    model().stopRecording(false);
    env.settle();
    EXPECT_TRUE(microphoneBackup().samples == capturedAudio());
}

TEST_F(MicrophoneEngineTests, TheBackupHoldsEveryCapturedSampleAndAFolderThatCannotBeMadeLeavesTheRecordingGoing)
{
    startRecording();
    deliverChunks(5);
    model().stopRecording(false);
    env.settle();
    const auto backup = microphoneBackup();
    EXPECT_EQ(backup.samples, capturedAudio());
    EXPECT_TRUE(model().recordingBackupFolder()->string().starts_with((home.path() / "Documents/Nuvlo/Recordings/").string()));

    platform->fileSystem->injectFault(home.path() / "Documents", platform::headless::FileOperation::write);
    startRecording();
    deliverChunks(5);
    EXPECT_FALSE(model().recordingBackupFolder());
    EXPECT_EQ(peer->connections().back().audioBytes, 5u * chunkFrames * 2);
    EXPECT_TRUE(std::ranges::any_of(loggedTexts(), [](const std::string& line) {
        return line.find("recording's backup could not be made") != std::string::npos;
    }));
}

} // namespace
} // namespace nuvlo::meeting
