#include "App/Meeting/Recorder/MicrophoneBlockConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "Services/AudioProcessing/AudioLevelNormalizer.h"

namespace nuvlo::meeting {

MicrophoneBlockConverter::MicrophoneBlockConverter(audio::AudioInputRateEstimator::Clock now)
    : estimator_(1.0, 0.12, 2, std::move(now))
{
}

void MicrophoneBlockConverter::reset(double declaredSampleRate)
{
    estimator_.reset(declaredSampleRate);
    resampler_.drain();
    inputSeconds_ = 0;
    outputSeconds_ = 0;
}

std::optional<MicrophoneBlockConverter::Block> MicrophoneBlockConverter::convert(const platform::audio::PCMBuffer& buffer)
{
    const double estimated = estimator_.observe(buffer.frameLength());
    std::optional<platform::audio::PCMBuffer> relabeled;
    if (estimated != buffer.format().sampleRate)
        relabeled = buffer.relabeled(estimated);
    const auto& input = relabeled ? *relabeled : buffer;
    // A new rate drains the old converter: its tail leads this block.
    if (!resampler_.prepare(input.format()))
        return std::nullopt;
    auto floats = resampler_.resampledData(input);
    if (!floats)
        return std::nullopt;
    auto block = blockOf(*floats);
    block.leadSeconds = std::max(0.0, inputSeconds_ - outputSeconds_);
    inputSeconds_ += double(input.frameLength()) / input.format().sampleRate;
    outputSeconds_ += double(block.frames) / resampler_.outputFormat().sampleRate;
    return block;
}

MicrophoneBlockConverter::Block MicrophoneBlockConverter::drain()
{
    inputSeconds_ = 0;
    outputSeconds_ = 0;
    return blockOf(resampler_.drain());
}

MicrophoneBlockConverter::Block MicrophoneBlockConverter::blockOf(const std::string& floats)
{
    const std::size_t frames = floats.size() / sizeof(float);
    std::vector<float> samples(frames);
    if (frames > 0)
        std::memcpy(samples.data(), floats.data(), frames * sizeof(float));
    std::vector<std::int16_t> pcm(frames);
    Block block;
    block.frames = std::uint32_t(frames);
    block.bytes.resize(frames * 2);
    bool allZero = true;
    for (std::size_t index = 0; index < frames; ++index) {
        // Held to full scale before rounding, so no sample rounds beyond the 16-bit range.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(double(samples[index]) * 32768.0, -32768.0, 32767.0)));
        pcm[index] = value;
        allZero = allZero && value == 0;
        block.bytes[2 * index] = static_cast<char>(value & 0xFF);
        block.bytes[2 * index + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
    block.silent = frames > 0 && allZero;
    block.level = std::clamp(audio::AudioLevelNormalizer::normalizedLevel(std::span<const std::int16_t>(pcm)), 0.0f, 1.0f);
    return block;
}

} // namespace nuvlo::meeting
