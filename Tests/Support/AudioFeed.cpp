#include "Support/AudioFeed.h"

#include <cmath>

namespace nuvlo::testing {

AudioFeed::AudioFeed(Device device, std::uint32_t seed)
    : device_(device)
    , seed_(seed)
{
}

platform::audio::PCMBuffer AudioFeed::next(Content content)
{
    const double exact = device_.trueRate * std::chrono::duration<double>(device_.bufferSpan).count() + carriedFrames_;
    const auto frames = std::uint32_t(std::floor(exact));
    carriedFrames_ = exact - frames;
    auto buffer = *platform::audio::PCMBuffer::make(*platform::audio::AudioFormat::float32(device_.declaredRate, device_.channels), frames);
    buffer.setFrameLength(frames);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const float sample = content == Content::noise ? noise() : 0.0f;
        for (std::uint32_t channel = 0; channel < device_.channels; ++channel)
            buffer.channel(channel)[frame] = sample;
    }
    return buffer;
}

float AudioFeed::noise()
{
    seed_ = seed_ * 1664525u + 1013904223u;
    return float(int(seed_ >> 9) - (1 << 22)) / float(1 << 23);
}

} // namespace nuvlo::testing
