// The voice audio engine on the headless platform: capture conversion, framing and level, the
// meter's throttle, the echo-cancellation fallback and permission, and speech playback in
// virtual time.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "App/VoiceMode/VoiceAudioEngine.h"
#include "App/VoiceMode/VoiceCaptureConverter.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/Logging/DevLogger.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/AudioCaptureTest.h"
#include "Support/RunProfileValues.h"
#include "Support/StartedTask.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using platform::audio::AudioFormat;
using platform::audio::PCMBuffer;

PCMBuffer voiceTestBuffer(double rate, std::vector<std::vector<float>> channels)
{
    auto buffer = *PCMBuffer::make(*AudioFormat::float32(rate, std::uint32_t(channels.size())), std::uint32_t(channels[0].size()));
    for (std::size_t channel = 0; channel < channels.size(); ++channel)
        std::copy(channels[channel].begin(), channels[channel].end(), buffer.channel(std::uint32_t(channel)));
    buffer.setFrameLength(std::uint32_t(channels[0].size()));
    return buffer;
}

std::string voicePCM(std::size_t samples) { return std::string(2 * samples, '\x10'); }

TEST(VoiceCaptureConverter, FramesEvery1280SamplesAndKeepsTheRest)
{
    VoiceCaptureConverter converter;
    EXPECT_TRUE(converter.process(voiceTestBuffer(16000, {std::vector<float>(1000, 0.5f)})).frames.empty());
    const auto second = converter.process(voiceTestBuffer(16000, {std::vector<float>(1000, 0.5f)}));
    ASSERT_EQ(second.frames.size(), 1u);
    EXPECT_EQ(second.frames[0].size(), 2561u);
    EXPECT_EQ(converter.pendingCount(), 720u);
    // 0.5 becomes 16384 (16383.5 rounded away from zero): 00 40 little-endian.
    EXPECT_EQ(second.frames[0].substr(1, 2), std::string("\x00\x40", 2));
    // 48 kHz in, 16 kHz out: a third of the samples, less what the streaming filter holds back.
    VoiceCaptureConverter resampling;
    std::size_t frames = 0;
    for (int buffer = 0; buffer < 10; ++buffer)
        frames += resampling.process(voiceTestBuffer(48000, {std::vector<float>(2048, 0.1f)})).frames.size();
    EXPECT_NEAR(double(frames * 1280 + resampling.pendingCount()), 10 * 2048 / 3.0, 400);
}

TEST(VoiceCaptureConverter, SamplesLevelsAndChannels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [sample, expected] : std::vector<std::pair<float, std::int16_t>>{
             {1.0f, 32767}, {1.5f, 32767}, {-1.0f, -32767}, {-2.0f, -32767}, {0.5f, 16384}, {-0.5f, -16384}, {0.0f, 0}, {nan, -32767}})
        EXPECT_EQ(VoiceCaptureConverter::int16Sample(sample), expected) << sample;

    for (const auto& [constant, level] : std::vector<std::pair<float, float>>{{0.1f, 0.4f}, {0.3f, 1.0f}, {0.0f, 0.0f}}) {
        VoiceCaptureConverter converter;
        EXPECT_NEAR(converter.process(voiceTestBuffer(16000, {std::vector<float>(320, constant)})).level, level, 1e-5) << constant;
    }
    // The left channel only: a loud right channel changes nothing.
    VoiceCaptureConverter stereo;
    const auto result = stereo.process(voiceTestBuffer(16000, {std::vector<float>(1280, 0.25f), std::vector<float>(1280, 1.0f)}));
    ASSERT_EQ(result.frames.size(), 1u);
    EXPECT_EQ(result.frames[0].substr(1, 2), std::string("\x00\x20", 2));
    EXPECT_EQ(stereo.process(voiceTestBuffer(16000, {{}})).frames.size(), 0u);
}

TEST(VoiceLevelMeter, ThrottlesButFallsToSilenceAtOnce)
{
    VoiceLevelMeter meter;
    std::vector<float> reports;
    meter.update(0.5f, 0);  // no handler yet: nothing, and no throttle taken
    meter.setHandler([&](float level) { reports.push_back(level); });
    constexpr std::uint64_t ms = 1'000'000;
    meter.update(0.8f, 1 * ms);
    meter.update(0.7f, 20 * ms);   // within 66 ms
    meter.update(0.0f, 30 * ms);   // silence after a loud report: at once
    meter.update(0.0f, 40 * ms);   // a second silence is throttled
    meter.update(0.6f, 96 * ms);   // 66 ms after the last report
    EXPECT_EQ(reports, (std::vector<float>{0.8f, 0.0f, 0.6f}));
    meter.setHandler([&](float level) { reports.push_back(-level); });
    meter.update(0.3f, 97 * ms);  // a new handler is reported to at once
    EXPECT_EQ(reports.back(), -0.3f);
}

class VoiceAudioEngineTest : public testing::PlatformTest {
protected:
    VoiceAudioEngineTest()
    {
        logTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
            if (entry.context == "VoiceAudioEngine")
                logged.push_back(entry.text);
        });
        engine->onPlaybackStarted = [this](std::uint32_t id) { events.push_back("started " + std::to_string(id)); };
        engine->onPlaybackIdle = [this](std::uint32_t id) { events.push_back("idle " + std::to_string(id)); };
    }

    std::string startFailure()
    {
        testing::StartedTask<void> start(engine->start());
        env.runUntilIdle();
        EXPECT_TRUE(start.done());
        try {
            start.value();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }
    std::shared_ptr<platform::headless::HeadlessAudioEngine> device() const { return platform.audioEngines->engines().back(); }

    std::shared_ptr<VoiceAudioEngine> engine = std::make_shared<VoiceAudioEngine>();
    std::vector<std::string> events;
    std::vector<std::string> logged;

private:
    runtime::Subscription logTap_;
};

TEST_F(VoiceAudioEngineTest, StartsWithEchoCancellationAndFramesWhatTheTapHears)
{
    std::vector<std::string> frames;
    std::vector<float> levels;
    engine->frameSink().setHandler([&](std::string frame) { frames.push_back(std::move(frame)); });
    engine->levelMeter().setHandler([&](float level) { levels.push_back(level); });
    platform.audioEngines->setInputFormat(AudioFormat::float32(16000, 1));
    EXPECT_EQ(startFailure(), "");
    EXPECT_TRUE(engine->isRunning());
    EXPECT_TRUE(engine->echoCancellationActive());
    EXPECT_TRUE(device()->voiceProcessingEnabled());
    EXPECT_EQ(device()->otherAudioDucking(),
              (platform::audio::AudioEngine::OtherAudioDucking{false, platform::audio::AudioEngine::DuckingLevel::minimum}));
    EXPECT_EQ(device()->tapBufferSize(), 2048u);
    ASSERT_TRUE(device()->deliver(voiceTestBuffer(16000, {std::vector<float>(2048, 0.1f)})));
    EXPECT_EQ(frames.size(), 1u);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0], 0.4f, 1e-5);
    // Running already: nothing new is made.
    EXPECT_EQ(startFailure(), "");
    EXPECT_EQ(platform.audioEngines->engines().size(), 1u);
    engine->stop();
    EXPECT_FALSE(device()->hasTap());
    EXPECT_EQ(levels.back(), 0.0f);
}

TEST_F(VoiceAudioEngineTest, FallsBackWithoutEchoCancellationAndSaysWhy)
{
    platform.processInfo->setOperatingSystemVersion({13, 6, 0});
    platform.audioEngines->setVoiceProcessingFailure("no voice unit");
    EXPECT_EQ(startFailure(), "");
    EXPECT_TRUE(engine->isRunning());
    EXPECT_FALSE(engine->echoCancellationActive());
    EXPECT_FALSE(device()->voiceProcessingEnabled());
    EXPECT_EQ(logged, (std::vector<std::string>{"[WARN] Voice Mode could not start with echo cancellation (Echo cancellation "
                                                "could not be enabled: no voice unit). Retrying without it."}));
    engine->stop();

    platform.audioEngines->setStartFailure("device busy");
    EXPECT_EQ(startFailure(), "The audio engine could not start: device busy (microphone 48000 Hz, speakers 48000 Hz, echo "
                              "cancellation off) Echo cancellation was also tried first: Echo cancellation could not be "
                              "enabled: no voice unit");
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(device()->hasTap());
    EXPECT_EQ(logged.back(), "[ERROR] Voice Mode could not start without echo cancellation either (The audio engine could not "
                             "start: device busy (microphone 48000 Hz, speakers 48000 Hz, echo cancellation off)).");
}

TEST_F(VoiceAudioEngineTest, RefusedMicrophoneMakesNoAudioObjects)
{
    const std::string denied = "Nuvlo needs microphone access for Voice Mode. Allow it in System Settings under Privacy and "
                               "Security, then start Voice Mode again.";
    platform.microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::denied);
    EXPECT_EQ(startFailure(), denied);
    platform.microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::notDetermined);
    testing::StartedTask<void> asking(engine->start());
    env.runUntilIdle();
    EXPECT_EQ(platform.microphonePermission->pendingRequestCount(), 1);
    platform.microphonePermission->answer(false);
    env.runUntilIdle();
    ASSERT_TRUE(asking.failed());
    EXPECT_TRUE(platform.audioEngines->engines().empty());
    platform.audioEngines->setInputFormat(AudioFormat{0, 0});
    platform.microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::authorized);
    EXPECT_EQ(startFailure(), "No microphone input is available. Echo cancellation was also tried first: No microphone input is "
                              "available.");
    // A rate the converter cannot take is no input either.
    for (const double rate : {std::numeric_limits<double>::infinity(), 1e-300, 1e22}) {
        platform.audioEngines->setInputFormat(AudioFormat{rate, 1});
        EXPECT_EQ(startFailure(), "No microphone input is available. Echo cancellation was also tried first: No microphone "
                                  "input is available.")
            << rate;
    }
}

TEST_F(VoiceAudioEngineTest, SpeechIsIdleOnlyOnceEndedAndHeard)
{
    ASSERT_EQ(startFailure(), "");
    // Three chunks of 100 ms at 24 kHz.
    for (int chunk = 0; chunk < 3; ++chunk)
        engine->enqueuePlayback(9, voicePCM(2400));
    engine->enqueuePlayback(9, "");
    EXPECT_EQ(events, (std::vector<std::string>{"started 9"}));
    env.fastForwardBy(150ms);
    engine->speechEnded(9);
    EXPECT_EQ(events.size(), 1u);
    env.fastForwardBy(140ms);
    EXPECT_EQ(events.size(), 1u);
    env.fastForwardBy(20ms);
    EXPECT_EQ(events, (std::vector<std::string>{"started 9", "idle 9"}));
    EXPECT_TRUE(engine->activeSpeechIDs().empty());

    // Cut off: no idle, later completions ignored, the same id starts again.
    engine->enqueuePlayback(4, voicePCM(2400));
    engine->stopPlayback();
    env.fastForwardBy(1s);
    engine->enqueuePlayback(4, voicePCM(2400));
    engine->speechEnded(77);
    EXPECT_EQ(events, (std::vector<std::string>{"started 9", "idle 9", "started 4", "started 4", "idle 77"}));
    engine->stop();
    engine->enqueuePlayback(5, voicePCM(10));
    EXPECT_EQ(events.size(), 5u);
}

TEST_F(VoiceAudioEngineTest, AValidationSessionsFixturePlaysInTheMicrophonesPlaceWithoutAskingForIt)
{
    testing::TemporaryDirectory session;
    const auto fixture = session.path() / "fixtures/audio/transcription-acceptance.wav";
    std::filesystem::create_directories(fixture.parent_path());
    std::filesystem::copy_file(testing::spokenFixturePath(), fixture);
    RunProfileValues validation;
    validation.isValidation = true;
    validation.sessionRoot = session.path();
    RunProfileValues::setCurrent(validation);
    platform.microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::denied);
    std::size_t frames = 0;
    engine->frameSink().setHandler([&](std::string) { ++frames; });

    EXPECT_EQ(startFailure(), "");
    EXPECT_TRUE(engine->isRunning());
    EXPECT_FALSE(engine->echoCancellationActive());
    EXPECT_FALSE(device()->hasTap());
    EXPECT_FALSE(device()->voiceProcessingEnabled());
    EXPECT_EQ(platform.microphonePermission->pendingRequestCount(), 0);
    env.fastForwardBy(1s);
    // A second of 16 kHz audio is 12.5 frames of 1280 samples.
    EXPECT_GE(frames, 11u);
    EXPECT_LE(frames, 13u);
    engine->stop();
    const auto stopped = frames;
    env.fastForwardBy(1s);
    EXPECT_EQ(frames, stopped);
    RunProfileValues::setCurrent({});
}

} // namespace
} // namespace nuvlo
