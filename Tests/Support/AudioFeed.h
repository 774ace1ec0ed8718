// Buffers as a microphone delivers them: labelled at the rate its device declares but holding the
// frames of each span at the rate it truly runs, so a feeder that hands one over per span of
// virtual time delivers at the true rate. Noise is the same for the same seed; silence is zeros.
// A stall is a span of virtual time with no buffer.
#pragma once

#include <chrono>
#include <cstdint>

#include "Platform/Audio/PCMBuffer.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::testing {

class AudioFeed {
public:
    enum class Content { noise, silence };
    struct Device {
        double declaredRate = 48'000;
        double trueRate = 48'000;
        std::uint32_t channels = 1;
        runtime::Duration bufferSpan = std::chrono::milliseconds(100);
    };

    explicit AudioFeed(Device device, std::uint32_t seed = 7);

    const Device& device() const { return device_; }
    // The next span's buffer, every channel alike; spans of a fractional frame count carry the
    // fraction over, so no frame of the true rate is lost.
    platform::audio::PCMBuffer next(Content content = Content::noise);

private:
    float noise();

    Device device_;
    std::uint32_t seed_;
    double carriedFrames_ = 0;
};

} // namespace nuvlo::testing
