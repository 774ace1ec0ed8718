#include "App/Meeting/Recorder/AudioError.h"

namespace nuvlo::meeting {

namespace {

const char* audioErrorDescription(AudioError::Kind kind)
{
    switch (kind) {
    case AudioError::Kind::engineSetupFailed:
        return "Failed to set up audio engine";
    case AudioError::Kind::invalidFormat:
        return "Failed to create audio format";
    case AudioError::Kind::recordingFailed:
        return "Failed to start recording";
    case AudioError::Kind::permissionDenied:
        return "System audio permission denied";
    }
    return "";
}

} // namespace

AudioError::AudioError(Kind kind)
    : std::runtime_error(audioErrorDescription(kind))
    , kind_(kind)
{
}

} // namespace nuvlo::meeting
