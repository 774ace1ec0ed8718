#include "Platform/Audio/PCMBuffer.h"

#include <algorithm>
#include <cmath>

namespace nuvlo::platform::audio {

namespace {

CommonFormat commonFormatOf(const AudioStreamBasicDescription& description)
{
    const bool isFloat = description.mFormatFlags & kAudioFormatFlagIsFloat;
    const bool isSigned = description.mFormatFlags & kAudioFormatFlagIsSignedInteger;
    if (description.mFormatFlags & kAudioFormatFlagIsBigEndian)
        return CommonFormat::otherFormat;
    if (isFloat && description.mBitsPerChannel == 32)
        return CommonFormat::float32;
    if (isFloat && description.mBitsPerChannel == 64)
        return CommonFormat::float64;
    if (isSigned && description.mBitsPerChannel == 16)
        return CommonFormat::int16;
    if (isSigned && description.mBitsPerChannel == 32)
        return CommonFormat::int32;
    return CommonFormat::otherFormat;
}

} // namespace

std::optional<AudioFormat> AudioFormat::fromStreamDescription(const AudioStreamBasicDescription& description)
{
    if (description.mFormatID != kAudioFormatLinearPCM || description.mChannelsPerFrame == 0
        || !std::isfinite(description.mSampleRate) || description.mSampleRate <= 0 || description.mBitsPerChannel == 0)
        return std::nullopt;
    return AudioFormat{description.mSampleRate, description.mChannelsPerFrame, commonFormatOf(description),
                       !(description.mFormatFlags & kAudioFormatFlagIsNonInterleaved) && description.mChannelsPerFrame > 1,
                       description};
}

std::optional<AudioFormat> AudioFormat::float32(double sampleRate, std::uint32_t channels, bool interleaved)
{
    return fromStreamDescription(AudioStreamBasicDescription::float32(sampleRate, channels, interleaved));
}

bool AudioFormat::matches(const AudioFormat& other) const
{
    return sampleRate == other.sampleRate && channelCount == other.channelCount && commonFormat == other.commonFormat
           && interleaved == other.interleaved;
}

std::optional<PCMBuffer> PCMBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity)
{
    if (format.commonFormat != CommonFormat::float32 || format.interleaved)
        return std::nullopt;
    PCMBuffer buffer;
    buffer.format_ = format;
    buffer.frameCapacity_ = frameCapacity;
    buffer.channels_.assign(format.channelCount, std::vector<float>(frameCapacity, 0.0f));
    return buffer;
}

void PCMBuffer::setFrameLength(std::uint32_t frames) { frameLength_ = std::min(frames, frameCapacity_); }

std::optional<PCMBuffer> PCMBuffer::relabeled(double sampleRate) const
{
    if (!(sampleRate > 0))
        return std::nullopt;
    if (sampleRate == format_.sampleRate)
        return *this;
    auto format = AudioFormat::float32(sampleRate, format_.channelCount);
    if (!format)
        return std::nullopt;
    auto copy = make(*format, std::max<std::uint32_t>(frameLength_, 1));
    if (!copy)
        return std::nullopt;
    copy->setFrameLength(frameLength_);
    for (std::uint32_t c = 0; c < format_.channelCount; ++c)
        std::copy_n(channels_[c].begin(), frameLength_, copy->channels_[c].begin());
    return copy;
}

} // namespace nuvlo::platform::audio
