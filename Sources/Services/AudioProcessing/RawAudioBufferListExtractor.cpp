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

std::uint32_t sampleWidth(const AudioFormat& format) { return format.streamDescription.mBitsPerChannel / 8; }

// Calls `body` with each buffer of the list that holds a frame of the format, in list order,
// its statistics not yet read.
template <class Body> void forEachCandidate(const AudioFormat& format, const AudioBufferList& inputData, Body&& body)
{
    const std::uint32_t width = sampleWidth(format);
    if (width == 0)
        return;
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
        body(candidate);
    }
}

// The loudest of the buffers of the format's channel count, or of all when none has it. A cycle
// brings one buffer as a rule, so the statistics are read only when buffers compete.
std::optional<AudioBufferCandidate> selectedCandidate(const AudioFormat& format, const AudioBufferList& inputData)
{
    std::size_t all = 0;
    std::size_t ofChannelCount = 0;
    forEachCandidate(format, inputData, [&](const AudioBufferCandidate& candidate) {
        all += 1;
        ofChannelCount += candidate.sourceChannelCount == format.channelCount ? 1 : 0;
    });
    const bool channelCountOnly = ofChannelCount > 0;
    const bool competing = (channelCountOnly ? ofChannelCount : all) > 1;
    std::optional<AudioBufferCandidate> selected;
    forEachCandidate(format, inputData, [&](AudioBufferCandidate candidate) {
        if (channelCountOnly && candidate.sourceChannelCount != format.channelCount)
            return;
        if (competing)
            candidate.stats = statsOf(candidate.data, candidate.byteCount, sampleWidth(format),
                                      format.streamDescription.mFormatFlags);
        if (!selected || better(candidate, *selected))
            selected = candidate;
    });
    return selected;
}

// The candidate's frames as float channels in `buffer`, whose storage is kept when it fits.
bool copyFrames(const AudioFormat& format, const AudioBufferCandidate& selected, std::optional<PCMBuffer>& buffer)
{
    const std::uint32_t channels = std::max<std::uint32_t>(1, format.channelCount);
    auto outputFormat = AudioFormat::float32(format.sampleRate, channels);
    if (!outputFormat)
        return false;
    if (!buffer || !buffer->format().matches(*outputFormat) || buffer->frameCapacity() < selected.frameCount) {
        buffer = PCMBuffer::make(*outputFormat, selected.frameCount);
        if (!buffer)
            return false;
    }
    buffer->setFrameLength(selected.frameCount);
    const auto width = sampleWidth(format);
    const auto source = selected.sourceChannelCount;
    withSampleReader(width, format.streamDescription.mFormatFlags, [&](auto read) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            float* out = buffer->channel(c);
            const std::uint32_t from = std::min(source - 1, c);
            for (std::uint32_t j = 0; j < selected.frameCount; ++j)
                out[j] = read(selected.data + (from + std::size_t(source) * j) * width);
        }
    });
    return true;
}

} // namespace

std::optional<std::span<const float>> RawAudioBufferListExtractor::extractInto(const AudioFormat& format,
                                                                              const AudioBufferList& inputData,
                                                                              std::optional<PCMBuffer>& buffer)
{
    const auto selected = selectedCandidate(format, inputData);
    if (!selected || !copyFrames(format, *selected, buffer))
        return std::nullopt;
    const bool floats = (format.streamDescription.mFormatFlags & kAudioFormatFlagIsFloat) && sampleWidth(format) == 4;
    const bool aligned = reinterpret_cast<std::uintptr_t>(selected->data) % alignof(float) == 0;
    if (!floats || !aligned || selected->sourceChannelCount != buffer->format().channelCount)
        return std::span<const float>();
    return std::span(reinterpret_cast<const float*>(selected->data), std::size_t(selected->frameCount) * selected->sourceChannelCount);
}

std::optional<RawAudioBufferListExtractionResult> RawAudioBufferListExtractor::extractPCMBuffer(
    const AudioFormat& format, const AudioBufferList& inputData)
{
    const auto selected = selectedCandidate(format, inputData);
    std::optional<PCMBuffer> buffer;
    if (!selected || !copyFrames(format, *selected, buffer))
        return std::nullopt;
    AudioSampleStats total;
    forEachCandidate(format, inputData, [&](const AudioBufferCandidate& candidate) {
        const auto stats = statsOf(candidate.data, candidate.byteCount, sampleWidth(format), format.streamDescription.mFormatFlags);
        total.sampleCount += stats.sampleCount;
        total.nonZeroCount += stats.nonZeroCount;
        total.sumSquares += stats.sumSquares;
        total.peak = std::max(total.peak, stats.peak);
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
