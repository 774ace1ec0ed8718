// A recording live at the quit, ended as the process ends it (the quit, the recorder let go with
// the delegate, the workers stopped): each backup is a whole WAV holding every frame the recorder
// accepted, in order, and the live sockets were told and closed.
#include <gtest/gtest.h>

#include "LiveRecorderTest.h"
#include "Support/AudioFeed.h"
#include "Support/WAVFixture.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;

constexpr const char* quitSystemSource = "System Audio";

// The header's RIFF and data chunk both end where the file does.
void expectHeaderSizesMatchTheFile(const std::filesystem::path& file)
{
    const auto ends = testing::wavChunkEnds(file);
    EXPECT_EQ(ends.riffEnd, ends.file) << file;
    EXPECT_EQ(ends.dataEnd, ends.file) << file;
}

struct QuitCase {
    const char* name;
    double microphoneRate;
    std::uint32_t microphoneChannels;
    bool systemOutput;
    enum class Before { recording, paused, stopping } before;
    bool poolBusy;
};

class RecordingAtQuitTests : public testing::LiveRecorderTest, public ::testing::WithParamInterface<QuitCase> {
protected:
    RecordingAtQuitTests()
    {
        engines->setInputFormat(
            platform::audio::AudioFormat::float32(GetParam().microphoneRate, GetParam().microphoneChannels));
        if (GetParam().systemOutput)
            captureGlobalOutput(platform::audio::AudioStreamBasicDescription::float32(48'000, 2, true));
    }
};

TEST_P(RecordingAtQuitTests, EveryAcceptedFrameIsInAWholeBackupAfterTheQuit)
{
    const auto& row = GetParam();
    const bool numbered = row.microphoneRate == 16'000 && row.microphoneChannels == 1;
    testing::AudioFeed device({.declaredRate = row.microphoneRate,
                               .trueRate = row.microphoneRate,
                               .channels = row.microphoneChannels,
                               .bufferSpan = 100ms});
    double capturedSeconds = 0;
    const auto capture = [&](std::size_t chunks) {
        if (numbered)
            deliverChunks(chunks);
        else
            feed(device, chunks * 100ms);
        capturedSeconds += double(chunks) / 10;
        if (row.systemOutput)
            feedSystemTap(chunks * 100ms);
    };
    startRecording();
    capture(10);
    const auto folder = model().recordingBackupFolder();
    ASSERT_TRUE(folder);
    if (row.poolBusy)
        holdBackgroundPool();
    capture(4);
    if (row.before == QuitCase::Before::paused)
        model().pauseCapture();
    if (row.before == QuitCase::Before::stopping)
        model().stopRecording(false);
    if (row.poolBusy)
        releaseBackgroundPoolAfter(1s);

    std::weak_ptr<LiveTranscriptionViewModel> recorder;
    env.whileBlocked(10s, [&] {
        model().finishForTermination(2s);
        EXPECT_FALSE(model().isRecording.get());
        recorder = releaseModel();
        env.runtime().shutdownWorkers();
    });
    EXPECT_TRUE(recorder.expired());

    const auto backup = microphoneBackupIn(*folder);
    EXPECT_EQ(backup.sampleRate, 16'000);
    EXPECT_EQ(backup.samples.size(), std::size_t(2 * capturedSeconds * 16'000 + 0.5));
    if (numbered) {
        EXPECT_TRUE(backup.samples == capturedAudio());
    }
    for (const auto& entry : std::filesystem::directory_iterator(*folder))
        expectHeaderSizesMatchTheFile(entry.path());
    if (row.systemOutput) {
        const auto files = systemAudioBackups();
        ASSERT_EQ(files.size(), 1u);
        expectHeaderSizesMatchTheFile(files[0]);
        EXPECT_TRUE(systemAudioBackup().samples == capturedSystemAudio());
    }
    // A quit that finds the writers free tells each live socket and closes it, behind all it held.
    if (row.poolBusy || row.before == QuitCase::Before::stopping)
        return;
    ASSERT_EQ(peer->connectionCount(), row.systemOutput ? 2u : 1u);
    for (const auto& connection : peer->connections()) {
        SCOPED_TRACE(connection.source);
        EXPECT_TRUE(connection.terminated);
        EXPECT_EQ(connection.audioAfterTerminate, 0u);
    }
    EXPECT_TRUE(peer->joinedAudio() == backup.samples);
    // A pause drops the converter's tail from the live stream, not from the backup.
    if (row.systemOutput && row.before != QuitCase::Before::paused) {
        EXPECT_EQ(peer->connections(quitSystemSource).at(0).audioBytes, std::uint64_t(2 * capturedSeconds * 16'000 + 0.5));
    }
    EXPECT_TRUE(env.runUntil([&] {
        const auto sockets = backend->sockets();
        return std::all_of(sockets.begin(), sockets.end(), [](const auto& socket) { return socket.closeCode == 1000; });
    }));
}

using Before = QuitCase::Before;

INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordingAtQuitTests,
    ::testing::Values(QuitCase{"Microphone", 16'000, 1, false, Before::recording, false},
                      QuitCase{"MicrophoneAndSystemOutput", 16'000, 1, true, Before::recording, false},
                      QuitCase{"Paused", 16'000, 1, true, Before::paused, false},
                      QuitCase{"StopUnderWay", 16'000, 1, false, Before::stopping, true},
                      QuitCase{"PoolHeldBusy", 16'000, 1, true, Before::recording, true},
                      QuitCase{"Microphone48kHzStereo", 48'000, 2, false, Before::recording, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nuvlo::meeting
