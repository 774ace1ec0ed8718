#include "App/Meeting/Recorder/SystemAudioMeterState.h"

#include <algorithm>
#include <cmath>

namespace nuvlo::meeting {

float SystemAudioMeterState::filteredLevel(float reading)
{
    const float level = std::isnan(reading) ? 0.0f : std::clamp(reading, 0.0f, 1.0f);
    if (!noiseGate.baseline) {
        noiseGate.calibrationLevels.push_back(level);
        if (noiseGate.calibrationLevels.size() >= SystemAudioNoiseGate::calibrationCount) {
            noiseGate.baseline = SystemAudioNoiseGate::median(std::move(noiseGate.calibrationLevels));
            noiseGate.calibrationLevels.clear();
        }
        return 0;
    }
    const float threshold = *noiseGate.baseline + thresholdMargin;
    if (threshold < 1.0f && level > threshold)
        return (level - threshold) / (1.0f - threshold);
    return 0;
}

} // namespace nuvlo::meeting
