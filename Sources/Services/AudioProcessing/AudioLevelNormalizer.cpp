#include "Services/AudioProcessing/AudioLevelNormalizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nuvlo::audio {

float AudioLevelNormalizer::normalizedLevel(float sumOfSquares, long sampleCount)
{
    if (sampleCount <= 0 || !std::isfinite(sumOfSquares) || !(sumOfSquares > 0))
        return 0;
    float rms = std::sqrt(sumOfSquares / float(sampleCount));
    rms = std::max(rms, std::numeric_limits<float>::denorm_min());
    const float decibels = 20 * std::log10(rms);
    return std::max(0.0f, std::min(1.0f, (decibels + 50) / 50));
}

float AudioLevelNormalizer::normalizedLevel(std::span<const std::int16_t> samples)
{
    float sum = 0;
    for (const auto sample : samples) {
        const float scaled = float(sample) / 32767.0f;
        sum += scaled * scaled;
    }
    return normalizedLevel(sum, long(samples.size()));
}

} // namespace nuvlo::audio
