// Converts a stream of PCM buffers of any format into 16 kHz mono float samples with one
// long-lived streaming converter, so no sample is lost or repeated between buffers. Several
// channels are mixed down to their mean. Used from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "Platform/Audio/PCMBuffer.h"

struct soxr;

namespace nuvlo::audio {

class AudioStreamResampler {
public:
    AudioStreamResampler();
    ~AudioStreamResampler();
    AudioStreamResampler(const AudioStreamResampler&) = delete;
    AudioStreamResampler& operator=(const AudioStreamResampler&) = delete;

    const platform::audio::AudioFormat& outputFormat() const { return outputFormat_; }

    // Raw little-endian 32-bit float samples; empty for an empty buffer; nothing on failure.
    std::optional<std::string> resampledData(const platform::audio::PCMBuffer& buffer);
    // Output samples the converter holds back at present.
    double delay() const;

private:
    bool prepare(const platform::audio::AudioFormat& format);

    platform::audio::AudioFormat outputFormat_;
    ::soxr* converter_ = nullptr;
    std::optional<platform::audio::AudioFormat> inputFormat_;
};

} // namespace nuvlo::audio
