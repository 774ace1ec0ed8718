// Loudness of a block of samples as a meter level from 0 to 1 on a decibel scale: −50 dBFS and
// quieter read 0, full scale reads 1.
#pragma once

#include <cstdint>
#include <span>

namespace nuvlo::audio {

struct AudioLevelNormalizer {
    // Samples on the scale −1…1.
    static float normalizedLevel(float sumOfSquares, long sampleCount);
    static float normalizedLevel(std::span<const std::int16_t> samples);
};

} // namespace nuvlo::audio
