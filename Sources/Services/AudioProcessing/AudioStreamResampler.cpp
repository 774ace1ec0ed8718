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

} // namespace

AudioStreamResampler::AudioStreamResampler(Latency latency)
    : outputFormat_(*AudioFormat::float32(outputRate, 1))
    , latency_(latency)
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

bool AudioStreamResampler::accepts(const AudioFormat& format)
{
    return format.sampleRate >= minimumInputRate && format.sampleRate <= maximumInputRate && format.channelCount > 0;
}

bool AudioStreamResampler::prepare(const AudioFormat& format)
{
    if (format.matches(outputFormat_))
        return true;
    if (converter_ && inputFormat_ && inputFormat_->matches(format))
        return true;
    if (!accepts(format))
        return false;
    if (converter_)
        pendingTail_ += drain();
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, latency_ == Latency::perBuffer ? SOXR_VR : 0);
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
    std::string output;
    if (!appendResampledData(buffer, output))
        return std::nullopt;
    return output;
}

bool AudioStreamResampler::appendResampledData(const PCMBuffer& buffer, std::string& output)
{
    failureDescription_.clear();
    const auto frames = buffer.frameLength();
    if (frames == 0)
        return true;
    const auto& format = buffer.format();
    if (format.matches(outputFormat_)) {
        // A converter left from another rate gives up what it holds first.
        output += drain();
        output.append(reinterpret_cast<const char*>(buffer.channel(0)), frames * sizeof(float));
        return true;
    }
    const double capacity = std::ceil(outputRate / format.sampleRate * frames) + 32;
    if (!(format.sampleRate > 0) || !std::isfinite(capacity) || capacity > std::numeric_limits<std::uint32_t>::max())
        return false;
    if (!prepare(format))
        return false;

    mono_.assign(buffer.channel(0), buffer.channel(0) + frames);
    const auto channels = format.channelCount;
    const float divisor = float(channels);
    for (std::uint32_t c = 1; c < channels; ++c) {
        const float* samples = buffer.channel(c);
        // The last channel's pass also divides: one pass fewer over the cycle.
        if (c + 1 < channels)
            for (std::uint32_t f = 0; f < frames; ++f)
                mono_[f] += samples[f];
        else
            for (std::uint32_t f = 0; f < frames; ++f)
                mono_[f] = (mono_[f] + samples[f]) / divisor;
    }

    const auto before = output.size();
    output += std::exchange(pendingTail_, std::string());
    if (!run(mono_.data(), mono_.size(), output)) {
        output.resize(before);
        return false;
    }
    return true;
}

bool AudioStreamResampler::run(const float* input, std::size_t frames, std::string& output)
{
    // Ends of stream (no input) flush what the filter holds; libsoxr then needs no more room
    // than its delay plus a little.
    const auto expected = std::size_t(std::ceil(outputRate / inputFormat_->sampleRate * double(frames)));
    chunk_.resize(std::max<std::size_t>(256, expected + 64));
    std::size_t consumed = 0;
    while (true) {
        std::size_t inputDone = 0;
        std::size_t outputDone = 0;
        if (auto error = soxr_process(converter_, input ? input + consumed : nullptr, input ? frames - consumed : 0,
                                      &inputDone, chunk_.data(), chunk_.size(), &outputDone)) {
            failureDescription_ = error;
            return false;
        }
        consumed += inputDone;
        output.append(reinterpret_cast<const char*>(chunk_.data()), outputDone * sizeof(float));
        if (outputDone < chunk_.size() && (!input || consumed == frames))
            return true;
        if (inputDone == 0 && outputDone == 0) {
            failureDescription_ = "The converter made no progress";
            return false;
        }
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
