#include "Services/AudioProcessing/AudioStreamResampler.h"

#include <cmath>
#include <limits>
#include <vector>

#include <soxr.h>

namespace nuvlo::audio {

using namespace platform::audio;

namespace {

constexpr double outputRate = 16000;

std::string bytesOf(const float* samples, std::size_t count)
{
    return std::string(reinterpret_cast<const char*>(samples), count * sizeof(float));
}

} // namespace

AudioStreamResampler::AudioStreamResampler()
    : outputFormat_(*AudioFormat::float32(outputRate, 1))
{
}

AudioStreamResampler::~AudioStreamResampler()
{
    if (converter_)
        soxr_delete(converter_);
}

bool AudioStreamResampler::prepare(const AudioFormat& format)
{
    if (converter_ && inputFormat_ && inputFormat_->matches(format))
        return true;
    if (converter_)
        soxr_delete(converter_);
    converter_ = nullptr;
    inputFormat_.reset();
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    converter_ = soxr_create(format.sampleRate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error || !converter_) {
        converter_ = nullptr;
        return false;
    }
    inputFormat_ = format;
    return true;
}

std::optional<std::string> AudioStreamResampler::resampledData(const PCMBuffer& buffer)
{
    const auto frames = buffer.frameLength();
    if (frames == 0)
        return std::string();
    const auto& format = buffer.format();
    if (format.matches(outputFormat_))
        return bytesOf(buffer.channel(0), frames);
    const double capacity = std::ceil(outputRate / format.sampleRate * frames) + 32;
    if (!(format.sampleRate > 0) || !std::isfinite(capacity) || capacity > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    if (!prepare(format))
        return std::nullopt;

    std::vector<float> mono(frames, 0.0f);
    const auto channels = format.channelCount;
    for (std::uint32_t c = 0; c < channels; ++c) {
        const float* samples = buffer.channel(c);
        for (std::uint32_t f = 0; f < frames; ++f)
            mono[f] += samples[f];
    }
    if (channels > 1)
        for (auto& sample : mono)
            sample /= float(channels);

    std::vector<float> output(static_cast<std::size_t>(capacity));
    std::size_t produced = 0;
    std::size_t consumed = 0;
    while (true) {
        std::size_t inputDone = 0;
        std::size_t outputDone = 0;
        if (soxr_process(converter_, mono.data() + consumed, mono.size() - consumed, &inputDone,
                         output.data() + produced, output.size() - produced, &outputDone))
            return std::nullopt;
        consumed += inputDone;
        produced += outputDone;
        if (produced < output.size())
            break;
        output.resize(output.size() * 2);
    }
    return bytesOf(output.data(), produced);
}

double AudioStreamResampler::delay() const { return converter_ ? soxr_delay(converter_) : 0; }

} // namespace nuvlo::audio
