#include <cmath>
#include <cstring>
#include <span>
#include <limits>

#include <gtest/gtest.h>
#include <soxr.h>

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

TEST(StreamConversionTests, ExtractionIntoAKeptBufferReadsLikeAFreshOne)
{
    // Cycles that grow, shrink, change shape and compete, one after another into one buffer.
    const auto stereo = *AudioFormat::fromStreamDescription(AudioStreamBasicDescription::float32(48000, 2, true));
    const auto split = *AudioFormat::fromStreamDescription(AudioStreamBasicDescription::float32(48000, 2, false));
    const auto mono = *AudioFormat::fromStreamDescription(AudioStreamBasicDescription::float32(44100, 1, true));
    std::vector<float> samples(32);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i) / 64 - 0.25f;
    std::vector<float> loud(8, 0.5f);
    struct Case {
        AudioFormat format;
        AudioBufferList list;
        bool handedOnAsTheyAre;  // the chosen buffer already holds the frames as interleaved floats
    };
    const std::vector<Case> cases{
        {stereo, {{AudioBuffer{2, 64, samples.data()}}}, true},
        {stereo, {{AudioBuffer{2, 32, samples.data() + 3}}}, true},
        {mono, {{AudioBuffer{1, 24, samples.data() + 1}}}, true},
        {stereo, {{AudioBuffer{2, 0, samples.data()}}}, false},
        {split, {{AudioBuffer{1, 32, samples.data()}, AudioBuffer{1, 32, loud.data()}}}, false},
        {stereo, {{AudioBuffer{2, 128, samples.data()}}}, true},
    };
    std::optional<PCMBuffer> kept;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& [format, list, handedOnAsTheyAre] = cases[index];
        const auto fresh = RawAudioBufferListExtractor::extractPCMBuffer(format, list);
        const auto interleaved = RawAudioBufferListExtractor::extractInto(format, list, kept);
        ASSERT_EQ(interleaved.has_value(), fresh.has_value()) << index;
        if (!fresh)
            continue;
        const auto& expected = fresh->pcmBuffer;
        ASSERT_TRUE(kept->format().matches(expected.format())) << index;
        ASSERT_EQ(kept->frameLength(), expected.frameLength()) << index;
        const auto channels = expected.format().channelCount;
        std::vector<float> frames;
        for (std::uint32_t f = 0; f < expected.frameLength(); ++f)
            for (std::uint32_t c = 0; c < channels; ++c) {
                EXPECT_EQ(kept->channel(c)[f], expected.channel(c)[f]) << index << " " << f << " " << c;
                frames.push_back(expected.channel(c)[f]);
            }
        EXPECT_EQ(!interleaved->empty(), handedOnAsTheyAre) << index;
        if (!interleaved->empty()) {
            EXPECT_EQ(std::vector<float>(interleaved->begin(), interleaved->end()), frames) << index;
        }
    }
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
    const float minus25dB = std::pow(10.0f, -25.0f / 20.0f);
    for (const auto& [sum, count, level] :
         std::vector<Case>{{1, 1, 1}, {0.01f, 1, 0.6f}, {1e-6f, 1, 0}, {0, 10, 0}, {minus25dB * minus25dB * 4, 4, 0.5f},
                           {std::numeric_limits<float>::quiet_NaN(), 1, 0}, {std::numeric_limits<float>::infinity(), 1, 0},
                           {1, 0, 0}})
        EXPECT_NEAR(AudioLevelNormalizer::normalizedLevel(sum, count), level, 1e-5) << sum;

    struct Int16Case {
        std::vector<std::int16_t> samples;
        float level;
    };
    for (const auto& [samples, level] : std::vector<Int16Case>{
             {{32767, 32767, 32767}, 1}, {{-32767, 32767}, 1}, {{0, 0, 0}, 0}, {{}, 0}, {{3277, -3277}, 0.6f}})
        EXPECT_NEAR(AudioLevelNormalizer::normalizedLevel(std::span<const std::int16_t>(samples)), level, 1e-4)
            << samples.size();
}

std::vector<float> sine(double frequency, double rate, std::size_t frames, double amplitude = 0.5)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = float(amplitude * std::sin(2 * 3.14159265358979323846 * frequency * double(i) / rate));
    return samples;
}

std::vector<float> floatsOf(const std::string& bytes)
{
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> streamed(AudioStreamResampler& resampler, const std::vector<float>& left,
                            const std::vector<float>& right, double rate, std::uint32_t bufferFrames)
{
    std::string bytes;
    for (std::size_t start = 0; start < left.size(); start += bufferFrames) {
        const auto frames = std::uint32_t(std::min<std::size_t>(bufferFrames, left.size() - start));
        auto buffer = *PCMBuffer::make(*AudioFormat::float32(rate, 2), frames);
        buffer.setFrameLength(frames);
        std::copy_n(left.begin() + std::ptrdiff_t(start), frames, buffer.channel(0));
        std::copy_n(right.begin() + std::ptrdiff_t(start), frames, buffer.channel(1));
        bytes += resampler.resampledData(buffer).value();
    }
    return floatsOf(bytes + resampler.drain());
}

TEST(StreamConversionTests, StreamingThenDrainingEqualsOneConversionOfTheWholeChannelMean)
{
    const auto left = sine(440, 48000, 48000);
    const auto right = sine(1000, 48000, 48000, 0.25);
    std::vector<float> mean(left.size());
    for (std::size_t i = 0; i < mean.size(); ++i)
        mean[i] = (left[i] + right[i]) / 2;
    std::vector<float> reference(16100);
    std::size_t produced = 0;
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, 0);
    ASSERT_EQ(soxr_oneshot(48000, 16000, 1, mean.data(), mean.size(), nullptr, reference.data(), reference.size(),
                           &produced, &io, &quality, nullptr),
              nullptr);
    reference.resize(produced);

    AudioStreamResampler resampler;
    for (std::uint32_t bufferFrames : {1024u, 441u}) {
        const auto output = streamed(resampler, left, right, 48000, bufferFrames);
        ASSERT_EQ(output.size(), reference.size()) << bufferFrames;
        double largest = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
            largest = std::max(largest, double(std::abs(output[i] - reference[i])));
        EXPECT_LT(largest, 1e-6) << bufferFrames;
        EXPECT_EQ(resampler.delay(), 0) << "a drained resampler starts the next stream afresh";
    }
    EXPECT_EQ(resampler.drain(), std::string());
}

TEST(StreamConversionTests, BothLatenciesKeepAToneAndRemoveWhatLiesAboveEightKilohertz)
{
    struct Case {
        AudioStreamResampler::Latency latency;
        double frequency;
        double peak;
        double tolerance;
    };
    using Latency = AudioStreamResampler::Latency;
    for (const auto& [latency, frequency, peak, tolerance] :
         std::vector<Case>{{Latency::blocks, 440, 0.5, 1e-3}, {Latency::perBuffer, 440, 0.5, 1e-3},
                           // Folded back below 8 kHz, the tone would keep its full amplitude.
                           {Latency::blocks, 10000, 0, 1e-3}, {Latency::perBuffer, 10000, 0, 1e-3}}) {
        AudioStreamResampler resampler(latency);
        const auto tone = sine(frequency, 48000, 48000);
        const auto output = streamed(resampler, tone, tone, 48000, 480);
        ASSERT_EQ(output.size(), 16000u) << frequency;
        // Away from the ends, where the filter fades in and out.
        double largest = 0;
        for (std::size_t i = 500; i + 500 < output.size(); ++i)
            largest = std::max(largest, double(std::abs(output[i])));
        EXPECT_NEAR(largest, peak, tolerance) << frequency << " Hz, latency " << int(latency);
    }
}

TEST(StreamConversionTests, AChangeOfFormatKeepsTheTailOfTheOldStream)
{
    AudioStreamResampler resampler;
    auto at48k = *PCMBuffer::make(*AudioFormat::float32(48000, 1), 4800);
    at48k.setFrameLength(4800);
    auto at44k = *PCMBuffer::make(*AudioFormat::float32(44100, 1), 4410);
    at44k.setFrameLength(4410);
    std::size_t total = resampler.resampledData(at48k)->size() + resampler.resampledData(at44k)->size();
    total += resampler.drain().size();
    EXPECT_NEAR(double(total / 4), 3200, 2);

    auto zeroRate = *PCMBuffer::make(AudioFormat{0, 1}, 4);
    zeroRate.setFrameLength(4);
    EXPECT_FALSE(resampler.prepare(zeroRate.format()));
    EXPECT_EQ(resampler.resampledData(zeroRate), std::nullopt);
}

} // namespace
} // namespace nuvlo::audio
