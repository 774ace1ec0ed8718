// Linear PCM formats and buffers of 32-bit float samples, one array per channel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Audio/AudioStreamBasicDescription.h"

namespace nuvlo::platform::audio {

enum class CommonFormat { otherFormat = 0, float32 = 1, float64 = 2, int16 = 3, int32 = 4 };

struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;
    CommonFormat commonFormat = CommonFormat::float32;
    bool interleaved = false;
    AudioStreamBasicDescription streamDescription{};

    // Nothing for a description no PCM buffer can carry: not linear PCM, no channels, no rate.
    static std::optional<AudioFormat> fromStreamDescription(const AudioStreamBasicDescription& description);
    static std::optional<AudioFormat> float32(double sampleRate, std::uint32_t channels, bool interleaved = false);

    // Same rate, channel count, common format and interleaving.
    bool matches(const AudioFormat& other) const;
};

class PCMBuffer {
public:
    // Nothing when the format is not 32-bit float, non-interleaved.
    static std::optional<PCMBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);

    const AudioFormat& format() const { return format_; }
    std::uint32_t frameCapacity() const { return frameCapacity_; }
    std::uint32_t frameLength() const { return frameLength_; }
    void setFrameLength(std::uint32_t frames);

    float* channel(std::uint32_t index) { return channels_[index].data(); }
    const float* channel(std::uint32_t index) const { return channels_[index].data(); }

    // The same samples under another sample rate; the buffer itself for its own rate; nothing
    // for a rate that is not positive.
    std::optional<PCMBuffer> relabeled(double sampleRate) const;

private:
    AudioFormat format_;
    std::uint32_t frameCapacity_ = 0;
    std::uint32_t frameLength_ = 0;
    std::vector<std::vector<float>> channels_;
};

} // namespace nuvlo::platform::audio
