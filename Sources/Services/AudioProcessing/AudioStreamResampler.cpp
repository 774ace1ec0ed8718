#include "Services/AudioProcessing/AudioStreamResampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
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

AudioStreamResampler::~AudioStreamResampler() { release(); }

void AudioStreamResampler::release()
{
    if (converter_)
        soxr_delete(converter_);
    converter_ = nullptr;
    inputFormat_.reset();
}

bool AudioStreamResampler::prepare(const AudioFormat& format)
{
    if (format.matches(outputFormat_))
        return true;
    if (converter_ && inputFormat_ && inputFormat_->matches(format))
        return true;
    if (!(format.sampleRate > 0) || !std::isfinite(format.sampleRate) || format.channelCount == 0)
        return false;
    if (converter_)
        pendingTail_ += drain();
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    converter_ = soxr_create(format.sampleRate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error || !converter_) {
        if (converter_)
            soxr_delete(converter_);
        converter_ = nullptr;
        return false;
    }
    inputFormat_ = format;
    return true;
}

std::optional<std::string> AudioStreamResampler::resampledData(const PCMBuffer& buffer)
{
    failureDescription_.clear();
    const auto frames = buffer.frameLength();
    if (frames == 0)
        return std::string();
    const auto& format = buffer.format();
    if (format.matches(outputFormat_))
        return std::exchange(pendingTail_, std::string()) + bytesOf(buffer.channel(0), frames);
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

    std::string output = std::exchange(pendingTail_, std::string());
    if (!run(mono.data(), mono.size(), output))
        return std::nullopt;
    return output;
}

bool AudioStreamResampler::run(const float* input, std::size_t frames, std::string& output)
{
    // Ends of stream (no input) flush what the filter holds; libsoxr then needs no more room
    // than its delay plus a little.
    const auto expected = std::size_t(std::ceil(outputRate / inputFormat_->sampleRate * double(frames)));
    std::vector<float> chunk(std::max<std::size_t>(256, expected + 64));
    std::size_t consumed = 0;
    while (true) {
        std::size_t inputDone = 0;
        std::size_t outputDone = 0;
        if (auto error = soxr_process(converter_, input ? input + consumed : nullptr, input ? frames - consumed : 0,
                                      &inputDone, chunk.data(), chunk.size(), &outputDone)) {
            failureDescription_ = error;
            return false;
        }
        consumed += inputDone;
        output += bytesOf(chunk.data(), outputDone);
        if (outputDone < chunk.size() && (!input || consumed == frames))
            return true;
    }
}

std::string AudioStreamResampler::drain()
{
    std::string output = std::exchange(pendingTail_, std::string());
    if (!converter_)
        return output;
    run(nullptr, 0, output);
    release();
    return output;
}

double AudioStreamResampler::delay() const { return converter_ ? soxr_delay(converter_) : 0; }

} // namespace nuvlo::audio
