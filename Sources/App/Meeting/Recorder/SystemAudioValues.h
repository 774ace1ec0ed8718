// What the page shows of the system-audio side: whether it is offered, how it captures, the
// sources to choose from and the meter. The recorder publishes them; the system-audio side writes
// them.
#pragma once

#include <vector>

#include "App/Meeting/Recorder/SystemAudioCaptureMode.h"
#include "Platform/Runtime/Observable.h"
#include "Services/AudioProcessing/AudioProcessGroup.h"

namespace nuvlo::meeting {

struct SystemAudioValues {
    runtime::Observable<bool> isSystemAudioAvailable{false};
    runtime::Observable<SystemAudioCaptureMode> systemAudioCaptureMode{SystemAudioCaptureMode::globalOutput};
    runtime::Observable<std::vector<audio::AudioProcessGroup>> availableAudioProcesses;
    // The meter: a current value whose changes are not state changes.
    runtime::Observable<float> systemAudioLevelSubject{0.0f};
};

} // namespace nuvlo::meeting
