// What a recording captures of the system's audio.
#pragma once

namespace nuvlo::meeting {

enum class SystemAudioCaptureMode { none, selectedProcess, globalOutput };

} // namespace nuvlo::meeting
