// Converts a stream of PCM buffers of any format into 16 kHz mono float samples with one
// long-lived streaming converter, so no sample is lost or repeated between buffers. Several
// channels are mixed down to their mean. Used from one thread at a time.
//
// The steepest filter releases its samples in blocks of about 70 ms, whatever the buffer size:
// fine where the recording is kept whole. A live consumer takes the low-latency configuration
// (libsoxr's variable-rate engine), which hands out each buffer's samples with that buffer,
// a few milliseconds behind and well beyond 16-bit accuracy.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/PCMBuffer.h"

struct soxr;

namespace nuvlo::audio {

class AudioStreamResampler {
public:
    enum class Latency { blocks, perBuffer };

    explicit AudioStreamResampler(Latency latency = Latency::blocks);
    ~AudioStreamResampler();
    AudioStreamResampler(const AudioStreamResampler&) = delete;
    AudioStreamResampler& operator=(const AudioStreamResampler&) = delete;

    const platform::audio::AudioFormat& outputFormat() const { return outputFormat_; }

    // The input rates a converter takes: beyond them it makes no progress or no sense.
    static constexpr double minimumInputRate = 1'000;
    static constexpr double maximumInputRate = 1'000'000;

    // Whether a converter can take `format` at all (a rate within the range above, at least one
    // channel), asked without touching the one running. Every user of a device's format asks it.
    static bool accepts(const platform::audio::AudioFormat& format);
    // Whether buffers of `format` can be converted: the output format itself needs no converter;
    // any other format gets one (kept while the format stays). A new format first drains the
    // old converter, whose tail comes out before the next buffer's samples.
    bool prepare(const platform::audio::AudioFormat& format);
    // Raw little-endian 32-bit float samples; empty for an empty buffer; nothing on failure,
    // with the converter's own description in failureDescription() when it had one (a converter
    // that takes nothing and gives nothing fails too).
    std::optional<std::string> resampledData(const platform::audio::PCMBuffer& buffer);
    // The same samples appended to `output`, which is left as it was on failure.
    bool appendResampledData(const platform::audio::PCMBuffer& buffer, std::string& output);
    const std::string& failureDescription() const { return failureDescription_; }
    // The samples the converter still holds, flushed; the next buffer starts a fresh stream.
    std::string drain();
    // Output samples the converter holds back at present.
    double delay() const;

private:
    void release();
    bool run(const float* input, std::size_t frames, std::string& output);

    platform::audio::AudioFormat outputFormat_;
    Latency latency_;
    ::soxr* converter_ = nullptr;
    std::optional<platform::audio::AudioFormat> inputFormat_;
    std::string pendingTail_;
    std::string failureDescription_;
    // Scratch space kept between buffers.
    std::vector<float> mono_;
    std::vector<float> chunk_;
};

} // namespace nuvlo::audio
