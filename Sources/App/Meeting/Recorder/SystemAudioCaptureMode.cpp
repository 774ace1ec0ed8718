#include "App/Meeting/Recorder/SystemAudioCaptureMode.h"

namespace nuvlo::meeting {

std::string_view toText(SystemAudioCaptureMode mode)
{
    switch (mode) {
    case SystemAudioCaptureMode::none:
        return "none";
    case SystemAudioCaptureMode::selectedProcess:
        return "selectedProcess";
    case SystemAudioCaptureMode::globalOutput:
        return "globalOutput";
    }
    return "none";
}

std::optional<SystemAudioCaptureMode> systemAudioCaptureModeFromText(std::string_view text)
{
    for (auto mode : {SystemAudioCaptureMode::none, SystemAudioCaptureMode::selectedProcess, SystemAudioCaptureMode::globalOutput})
        if (toText(mode) == text)
            return mode;
    return std::nullopt;
}

} // namespace nuvlo::meeting
