// Loudness of a block of samples as a meter level from 0 to 1 on a decibel scale: −50 dBFS and
// quieter read 0, full scale reads 1.
#pragma once

namespace nuvlo::audio {

struct AudioLevelNormalizer {
    static float normalizedLevel(float sumOfSquares, long sampleCount);
};

} // namespace nuvlo::audio
