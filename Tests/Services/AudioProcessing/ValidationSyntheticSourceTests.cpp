#include <chrono>

#include <sndfile.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Support/AudioCaptureTest.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/RunProfileValues.h"
#include "Support/SpecialFiles.h"

namespace nuvlo::testing {
namespace {

using namespace platform::audio;
using namespace std::chrono_literals;
using audio::ValidationSyntheticAudioCaptureSource;

RunProfileValues validationSession(std::filesystem::path root)
{
    RunProfileValues values;
    values.isValidation = true;
    values.sessionRoot = std::move(root);
    return values;
}

// A WAV of `frames` frames of a quiet ramp.
void writeWAV(const std::filesystem::path& path, int rate, int channels, int frames)
{
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(std::size_t(frames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 100) / 1000.0f;
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

struct Delivery {
    std::uint32_t frames;
    runtime::Duration at;
};

class ValidationSyntheticSourceTests : public AudioCaptureTest {
protected:
    ~ValidationSyntheticSourceTests() override { RunProfileValues::setCurrent({}); }

    std::filesystem::path sessionRoot() const { return home.path() / "session"; }
    std::filesystem::path fixture() const { return sessionRoot() / "fixtures/audio/transcription-acceptance.wav"; }

    ValidationSyntheticAudioCaptureSource::BufferHandler recorder()
    {
        const auto origin = env.clock().now();
        return [this, origin](const PCMBuffer& buffer, const AudioFormat& format) {
            EXPECT_TRUE(buffer.format().matches(format));
            deliveries.push_back({buffer.frameLength(), env.clock().now() - origin});
        };
    }

    std::vector<Delivery> deliveries;
};

TEST_F(ValidationSyntheticSourceTests, OnlyAValidationSessionWithItsFixtureGetsASource)
{
    writeWAV(fixture(), 48000, 1, 10);
    EXPECT_EQ(ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(*platform->fileSystem), nullptr);
    RunProfileValues::setCurrent(validationSession(sessionRoot() / "nested" / ".."));
    auto source = ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(*platform->fileSystem);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->fixtureURL(), fixture());
    EXPECT_FALSE(source->isPlaying());
    RunProfileValues::setCurrent(validationSession(home.path() / "other-session"));
    EXPECT_EQ(ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(*platform->fileSystem), nullptr);
}

TEST_F(ValidationSyntheticSourceTests, PlaysTheFixtureOnceInBuffersPacedByTheirDuration)
{
    writeWAV(fixture(), 48000, 1, 2500);
    auto source = std::make_shared<ValidationSyntheticAudioCaptureSource>(fixture());
    source->start(recorder());
    EXPECT_TRUE(source->isPlaying());
    env.fastForwardBy(100ms);
    ASSERT_EQ(deliveries.size(), 3u);
    const std::vector<std::uint32_t> frames{deliveries[0].frames, deliveries[1].frames, deliveries[2].frames};
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{1024, 1024, 452}));
    EXPECT_EQ(deliveries[0].at, 0ns);
    EXPECT_EQ(deliveries[1].at, 21'333'333ns);
    EXPECT_EQ(deliveries[2].at, 42'666'666ns);
    EXPECT_FALSE(source->isPlaying());

    // A stop right after the start delivers nothing; a second start supersedes the first.
    deliveries.clear();
    source->start(recorder());
    source->stop();
    env.fastForwardBy(100ms);
    EXPECT_TRUE(deliveries.empty());
    source->start(recorder());
    source->start(recorder());
    env.fastForwardBy(30ms);
    EXPECT_EQ(deliveries.size(), 2u) << "only the second playback delivers";
    EXPECT_TRUE(source->isPlaying());
    env.fastForwardBy(100ms);
    EXPECT_EQ(deliveries.size(), 3u);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(ValidationSyntheticSourceTests, AnEmptyFixturePlaysNothingAndAnUnreadableOneFailsTheStart)
{
    writeWAV(fixture(), 48000, 2, 0);
    auto source = std::make_shared<ValidationSyntheticAudioCaptureSource>(fixture());
    source->start(recorder());
    env.fastForwardBy(10ms);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_FALSE(source->isPlaying());

    for (const char* contents : {"not a sound file", ""}) {
        const auto broken = home.write("broken.wav", contents);
        auto unreadable = std::make_shared<ValidationSyntheticAudioCaptureSource>(broken);
        EXPECT_ANY_THROW(unreadable->start(recorder()));
        EXPECT_FALSE(unreadable->isPlaying());
    }
    auto missing = std::make_shared<ValidationSyntheticAudioCaptureSource>(home.path() / "missing.wav");
    try {
        missing->start(recorder());
        ADD_FAILURE() << "a missing fixture started";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

// A FIFO, a folder, a device or a link to a FIFO in the fixture's place fails the start at once
// with the file system's reason: the decoder never opens it for a read that waits.
TEST_F(ValidationSyntheticSourceTests, AFixtureThatIsNoRegularFileFailsTheStartAtOnce)
{
    auto specials = specialFiles();
    specials.push_back({"a FIFO", [this](const std::filesystem::path& path) {
                            const auto fifo = home.path() / "fifo-behind-a-link";
                            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                            std::filesystem::create_symlink(fifo, path);
                        }});
    int row = 0;
    for (const auto& special : specials) {
        SCOPED_TRACE(special.kind);
        const auto path = home.path() / ("special-" + std::to_string(row++) + ".wav");
        special.make(path);
        auto source = std::make_shared<ValidationSyntheticAudioCaptureSource>(path);
        const auto start = std::chrono::steady_clock::now();
        try {
            source->start(recorder());
            ADD_FAILURE() << "started";
        } catch (const audio::TextError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open \"" + path.string() + "\": not a regular file (" + special.kind + ")");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_FALSE(source->isPlaying());
    }
}

TEST_F(ValidationSyntheticSourceTests, AValidationServiceRecordsTheFixtureWithoutAnEngine)
{
    writeWAV(fixture(), 48000, 2, 48000);
    auto source = std::make_shared<ValidationSyntheticAudioCaptureSource>(fixture());
    auto capture = AudioCaptureService::make(nullptr, source);
    EXPECT_TRUE(capture->permissionGranted.get());
    auto started = start(*capture, "agentTask");
    EXPECT_TRUE(started->done() && !started->failed());
    EXPECT_TRUE(capture->isRecording.get());
    env.fastForwardBy(2s);
    capture->stopRecording(false, std::nullopt, std::nullopt);
    EXPECT_NEAR(double(capture->recordingData().size() / 4), 16000, 2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(platform->audioEngines->engines().empty());
    EXPECT_EQ(platform->microphonePermission->requestCount(), 0);
}

TEST_F(ValidationSyntheticSourceTests, AFixtureThatCannotPlayFailsTheStartAndChangesNothing)
{
    const auto broken = home.write("broken.wav", "RIFF....WAVEfmt ");
    auto capture = AudioCaptureService::make(nullptr, std::make_shared<ValidationSyntheticAudioCaptureSource>(broken));
    auto started = start(*capture, "agentTask");
    ASSERT_TRUE(started->failed());
    EXPECT_FALSE(capture->isRecording.get());
    EXPECT_FALSE(capture->isStartingUp());
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    EXPECT_TRUE(capture->recordingData().empty());
}

} // namespace
} // namespace nuvlo::testing
