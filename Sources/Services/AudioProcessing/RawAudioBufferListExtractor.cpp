#include "Services/AudioProcessing/RawAudioBufferListExtractor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Services/AudioProcessing/PlatformNumberText.h"

namespace nuvlo::audio {

using namespace platform::audio;

namespace {

struct AudioSampleStats {
    long sampleCount = 0;
    double sumSquares = 0;
    double peak = 0;
    long nonZeroCount = 0;

    double rms() const { return sampleCount == 0 ? 0 : std::sqrt(sumSquares / double(sampleCount)); }
};

struct AudioBufferCandidate {
    int index = 0;
    const std::byte* data = nullptr;
    std::uint32_t byteCount = 0;
    std::uint32_t sourceChannelCount = 1;
    std::uint32_t frameCount = 0;
    AudioSampleStats stats;
};

// Calls `body` with the reader of one sample as a float (0 for widths and kinds that cannot be
// read), chosen once per buffer rather than per sample.
template <class Body> void withSampleReader(std::uint32_t width, std::uint32_t flags, Body&& body)
{
    if ((flags & kAudioFormatFlagIsFloat) && width == 4)
        return body([](const std::byte* at) {
            float value;
            std::memcpy(&value, at, 4);
            return value;
        });
    if ((flags & kAudioFormatFlagIsSignedInteger) && width == 4)
        return body([](const std::byte* at) {
            std::int32_t value;
            std::memcpy(&value, at, 4);
            return float(double(value) * std::ldexp(1.0, -31));
        });
    if ((flags & kAudioFormatFlagIsSignedInteger) && width == 2)
        return body([](const std::byte* at) {
            std::int16_t value;
            std::memcpy(&value, at, 2);
            return float(value) / 32767.0f;
        });
    body([](const std::byte*) { return 0.0f; });
}

AudioSampleStats statsOf(const std::byte* data, std::uint32_t byteCount, std::uint32_t width, std::uint32_t flags)
{
    AudioSampleStats stats;
    if (width == 0)
        return stats;
    const std::size_t samples = byteCount / width;
    withSampleReader(width, flags, [&](auto read) {
        for (std::size_t i = 0; i < samples; ++i) {
            const double sample = read(data + i * width);
            if (!std::isfinite(sample))
                continue;
            stats.sampleCount += 1;
            stats.sumSquares += sample * sample;
            stats.peak = std::max(stats.peak, std::abs(sample));
            if (std::abs(sample) > 0.00001)
                stats.nonZeroCount += 1;
        }
    });
    return stats;
}

std::string formatDescription(const AudioFormat& format)
{
    const auto& description = format.streamDescription;
    return fmt::format("sampleRate={}, channels={}, commonFormat={}, interleaved={}, bytesPerFrame={}, "
                       "framesPerPacket={}, formatFlags={}",
                       platformDoubleText(format.sampleRate), format.channelCount, int(format.commonFormat),
                       format.interleaved ? "true" : "false", description.mBytesPerFrame,
                       description.mFramesPerPacket, description.mFormatFlags);
}

std::string bufferListDescription(const AudioBufferList& list)
{
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < list.mBuffers.size(); ++i) {
        const auto& buffer = list.mBuffers[i];
        entries.push_back(fmt::format("#{}(channels={}, byteSize={}, hasData={})", i, buffer.mNumberChannels,
                                      buffer.mDataByteSize, buffer.mData ? "true" : "false"));
    }
    return fmt::format("count={} [{}]", list.mBuffers.size(), fmt::join(entries, ", "));
}

bool better(const AudioBufferCandidate& candidate, const AudioBufferCandidate& current)
{
    if (candidate.stats.rms() != current.stats.rms())
        return candidate.stats.rms() > current.stats.rms();
    if (candidate.stats.nonZeroCount != current.stats.nonZeroCount)
        return candidate.stats.nonZeroCount > current.stats.nonZeroCount;
    return candidate.byteCount > current.byteCount;
}

} // namespace

std::optional<RawAudioBufferListExtractionResult> RawAudioBufferListExtractor::extractPCMBuffer(
    const AudioFormat& format, const AudioBufferList& inputData)
{
    const auto& description = format.streamDescription;
    std::vector<AudioBufferCandidate> candidates;
    const std::uint32_t width = description.mBitsPerChannel / 8;
    if (description.mBitsPerChannel >= 8) {
        for (std::size_t i = 0; i < inputData.mBuffers.size(); ++i) {
            const auto& buffer = inputData.mBuffers[i];
            const std::uint32_t channels = std::max<std::uint32_t>(1, buffer.mNumberChannels);
            if (!buffer.mData || buffer.mDataByteSize < channels * width)
                continue;
            AudioBufferCandidate candidate;
            candidate.index = int(i);
            candidate.data = static_cast<const std::byte*>(buffer.mData);
            candidate.byteCount = buffer.mDataByteSize;
            candidate.sourceChannelCount = channels;
            candidate.frameCount = buffer.mDataByteSize / (channels * width);
            candidate.stats = statsOf(candidate.data, candidate.byteCount, width, description.mFormatFlags);
            candidates.push_back(candidate);
        }
    }
    AudioSampleStats total;
    for (const auto& candidate : candidates) {
        total.sampleCount += candidate.stats.sampleCount;
        total.nonZeroCount += candidate.stats.nonZeroCount;
        total.sumSquares += candidate.stats.sumSquares;
        total.peak = std::max(total.peak, candidate.stats.peak);
    }
    std::vector<const AudioBufferCandidate*> pool;
    for (const auto& candidate : candidates)
        if (candidate.sourceChannelCount == format.channelCount)
            pool.push_back(&candidate);
    if (pool.empty())
        for (const auto& candidate : candidates)
            pool.push_back(&candidate);
    if (pool.empty())
        return std::nullopt;
    const AudioBufferCandidate* selected = pool.front();
    for (const auto* candidate : pool)
        if (better(*candidate, *selected))
            selected = candidate;

    const std::uint32_t channels = std::max<std::uint32_t>(1, format.channelCount);
    auto outputFormat = AudioFormat::float32(format.sampleRate, channels);
    if (!outputFormat)
        return std::nullopt;
    auto buffer = PCMBuffer::make(*outputFormat, selected->frameCount);
    if (!buffer)
        return std::nullopt;
    buffer->setFrameLength(selected->frameCount);
    const auto source = selected->sourceChannelCount;
    withSampleReader(width, description.mFormatFlags, [&](auto read) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            float* out = buffer->channel(c);
            const std::uint32_t from = std::min(source - 1, c);
            for (std::uint32_t j = 0; j < selected->frameCount; ++j)
                out[j] = read(selected->data + (from + std::size_t(source) * j) * width);
        }
    });
    RawAudioBufferListExtractionDiagnostics diagnostics;
    diagnostics.rms = total.rms();
    diagnostics.nonZeroPercent = total.sampleCount == 0 ? 0 : double(total.nonZeroCount) / double(total.sampleCount) * 100;
    diagnostics.peak = total.peak;
    diagnostics.sampleCount = total.sampleCount;
    diagnostics.selectedBufferIndex = selected->index;
    diagnostics.formatDescription = formatDescription(format);
    diagnostics.bufferListDescription = bufferListDescription(inputData);
    return RawAudioBufferListExtractionResult{std::move(*buffer), std::move(diagnostics)};
}

} // namespace nuvlo::audio
