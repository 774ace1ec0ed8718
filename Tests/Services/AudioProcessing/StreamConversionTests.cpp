#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Services/AudioProcessing/AudioInputRateEstimator.h"
#include "Services/AudioProcessing/AudioLevelNormalizer.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"
#include "Services/AudioProcessing/RawAudioBufferListExtractor.h"

namespace nuvlo::audio {
namespace {

using namespace platform::audio;

TEST(StreamConversionTests, EstimatorSnapsConfirmedWindowsToStandardRates)
{
    struct Case {
        std::vector<double> windows; // measured frames per second, one per one-second window
        double estimate;
    };
    const std::vector<Case> cases{
        {{44100}, 48000},
        {{44100, 44100}, 44100},
        {{46000, 46000}, 48000},
        {{44100, 19000, 44100}, 48000},
        {{44100, 48000, 44100}, 48000},
        {{16000, 16000, 16000}, 16000},
    };
    for (const auto& [windows, estimate] : cases) {
        std::uint64_t now = 0;
        AudioInputRateEstimator estimator(1.0, 0.12, 2, [&now] { return now; });
        estimator.reset(48000);
        estimator.observe(0);
        for (double rate : windows) {
            now += 1'000'000'000;
            estimator.observe(std::uint32_t(rate));
        }
        EXPECT_EQ(estimator.estimatedSampleRate(), estimate) << windows.size();
    }
    AudioInputRateEstimator estimator(1.0, 0.12, 2, [] { return 0; });
    estimator.reset(0);
    EXPECT_EQ(estimator.estimatedSampleRate(), 48000);
}

TEST(StreamConversionTests, ExtractorPicksTheLoudestBufferOfTheRightShape)
{
    const auto stereo = *AudioFormat::fromStreamDescription(AudioStreamBasicDescription::float32(48000, 2, false));
    std::vector<float> quiet(4, 0.1f), loud(4, 0.5f);
    AudioBufferList list{{AudioBuffer{1, 16, quiet.data()}, AudioBuffer{1, 16, loud.data()}, AudioBuffer{1, 16, nullptr}}};
    auto result = RawAudioBufferListExtractor::extractPCMBuffer(stereo, list);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->diagnostics.selectedBufferIndex, 1);
    EXPECT_EQ(result->pcmBuffer.frameLength(), 4u);
    EXPECT_EQ(result->pcmBuffer.channel(0)[0], 0.5f);
    EXPECT_EQ(result->pcmBuffer.channel(1)[3], 0.5f);
    EXPECT_EQ(result->diagnostics.sampleCount, 8);
    EXPECT_EQ(result->diagnostics.bufferListDescription,
              "count=3 [#0(channels=1, byteSize=16, hasData=true), #1(channels=1, byteSize=16, hasData=true), "
              "#2(channels=1, byteSize=16, hasData=false)]");
    EXPECT_EQ(result->diagnostics.formatDescription,
              "sampleRate=48000.0, channels=2, commonFormat=1, interleaved=false, bytesPerFrame=4, framesPerPacket=1, "
              "formatFlags=41");

    // Interleaved 16-bit stereo fills both channels from one buffer.
    AudioStreamBasicDescription int16{48000, kAudioFormatLinearPCM, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked,
                                      4, 1, 4, 2, 16, 0};
    std::int16_t frames[] = {32767, -32767, 0, 16384};
    AudioBufferList interleaved{{AudioBuffer{2, sizeof frames, frames}}};
    auto ints = RawAudioBufferListExtractor::extractPCMBuffer(*AudioFormat::fromStreamDescription(int16), interleaved);
    ASSERT_TRUE(ints);
    EXPECT_EQ(ints->pcmBuffer.channel(0)[0], 1.0f);
    EXPECT_EQ(ints->pcmBuffer.channel(1)[0], -1.0f);
    EXPECT_NEAR(ints->pcmBuffer.channel(1)[1], 0.5f, 1e-4);

    AudioBufferList empty{{AudioBuffer{2, 16, nullptr}}};
    EXPECT_FALSE(RawAudioBufferListExtractor::extractPCMBuffer(stereo, empty));
}

TEST(StreamConversionTests, ResamplerPassesItsOwnFormatAndKeepsItsStreamAcrossBuffers)
{
    AudioStreamResampler resampler;
    auto mono16 = *PCMBuffer::make(*AudioFormat::float32(16000, 1), 3);
    mono16.setFrameLength(3);
    mono16.channel(0)[1] = 0.25f;
    auto passed = resampler.resampledData(mono16);
    ASSERT_TRUE(passed);
    ASSERT_EQ(passed->size(), 12u);
    float middle;
    std::memcpy(&middle, passed->data() + 4, 4);
    EXPECT_EQ(middle, 0.25f);
    EXPECT_EQ(resampler.delay(), 0);

    auto empty = *PCMBuffer::make(*AudioFormat::float32(48000, 2), 480);
    EXPECT_EQ(resampler.resampledData(empty), std::string());

    auto stereo = *PCMBuffer::make(*AudioFormat::float32(48000, 2), 480);
    stereo.setFrameLength(480);
    std::size_t total = 0;
    for (int i = 0; i < 200; ++i)
        total += resampler.resampledData(stereo)->size() / 4;
    EXPECT_NEAR(double(total) + resampler.delay(), 32000, 1);
}

TEST(StreamConversionTests, LevelsAreLinearInDecibels)
{
    struct Case {
        float sumOfSquares;
        long count;
        float level;
    };
    for (const auto& [sum, count, level] : std::vector<Case>{{1, 1, 1}, {0.01f, 1, 0.6f}, {1e-6f, 1, 0}, {0, 10, 0},
                                                              {std::numeric_limits<float>::quiet_NaN(), 1, 0}, {1, 0, 0}})
        EXPECT_NEAR(AudioLevelNormalizer::normalizedLevel(sum, count), level, 1e-5) << sum;
}

} // namespace
} // namespace nuvlo::audio
