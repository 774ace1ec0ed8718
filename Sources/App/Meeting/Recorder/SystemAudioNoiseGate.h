// The background level of a capture, learned from its first 30 readings: their median.
#pragma once

#include <optional>
#include <vector>

namespace nuvlo::meeting {

struct SystemAudioNoiseGate {
    static constexpr std::size_t calibrationCount = 30;

    std::vector<float> calibrationLevels;
    std::optional<float> baseline;

    static float median(std::vector<float> values);
};

} // namespace nuvlo::meeting
