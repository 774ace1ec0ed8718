#include "App/VoiceMode/VoiceCaptureConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "App/VoiceMode/VoiceAudioFraming.h"

namespace nuvlo {

std::optional<platform::audio::PCMBuffer> VoiceCaptureConverter::channelZero(const platform::audio::PCMBuffer& buffer)
{
    const auto& format = buffer.format();
    const auto frames = buffer.frameLength();
    if (format.commonFormat != platform::audio::CommonFormat::float32 || frames == 0 || format.channelCount == 0)
        return std::nullopt;
    const auto monoFormat = platform::audio::AudioFormat::float32(format.sampleRate, 1);
    if (!monoFormat)
        return std::nullopt;
    auto mono = platform::audio::PCMBuffer::make(*monoFormat, frames);
    if (!mono)
        return std::nullopt;
    std::memcpy(mono->channel(0), buffer.channel(0), frames * sizeof(float));
    mono->setFrameLength(frames);
    return mono;
}

std::int16_t VoiceCaptureConverter::int16Sample(float sample)
{
    if (sample >= 1.0f)
        return 32767;
    const float bounded = std::isnan(sample) ? -1.0f : std::max(sample, -1.0f);
    return static_cast<std::int16_t>(std::lround(32767.0f * bounded));
}

VoiceCaptureResult VoiceCaptureConverter::process(const platform::audio::PCMBuffer& buffer)
{
    VoiceCaptureResult result;
    const auto mono = channelZero(buffer);
    if (!mono)
        return result;
    const auto bytes = resampler_.resampledData(*mono);
    if (!bytes || bytes->empty())
        return result;
    const std::size_t count = bytes->size() / sizeof(float);
    double sum = 0;
    pending_.reserve(pending_.size() + count);
    for (std::size_t index = 0; index < count; ++index) {
        float sample = 0;
        std::memcpy(&sample, bytes->data() + index * sizeof(float), sizeof(float));
        sum += double(sample) * double(sample);
        pending_.push_back(int16Sample(sample));
    }
    std::size_t framed = 0;
    while (pending_.size() - framed >= samplesPerFrame) {
        result.frames.push_back(VoiceAudioFraming::clientFrame({pending_.data() + framed, samplesPerFrame}));
        framed += samplesPerFrame;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(framed));
    result.level = float(std::min(1.0, 4.0 * std::sqrt(sum / double(count))));
    return result;
}

} // namespace nuvlo
