// The system-audio meter: 0 while the noise gate calibrates, then only what rises above the
// background, stretched to the full scale. Main thread only.
#pragma once

#include "App/Meeting/Recorder/SystemAudioNoiseGate.h"

namespace nuvlo::meeting {

class SystemAudioMeterState {
public:
    static constexpr float thresholdMargin = 0.03f;

    float filteredLevel(float reading);
    void reset() { noiseGate = {}; }

    SystemAudioNoiseGate noiseGate;
};

} // namespace nuvlo::meeting
