#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"

#include <exception>

namespace nuvlo::audio {

namespace {

const char* nameOf(AudioCaptureError::Kind kind)
{
    using Kind = AudioCaptureError::Kind;
    switch (kind) {
    case Kind::configurationFailed:
        return "AudioCaptureError.configurationFailed";
    case Kind::engineNotRunning:
        return "AudioCaptureError.engineNotRunning";
    case Kind::formatError:
        return "AudioCaptureError.formatError";
    case Kind::permissionDenied:
        return "AudioCaptureError.permissionDenied";
    case Kind::noInputFormat:
        return "AudioCaptureError.noInputFormat";
    case Kind::converterCreationFailed:
        return "AudioCaptureError.converterCreationFailed";
    }
    return "AudioCaptureError";
}

} // namespace

AudioCaptureError::AudioCaptureError(Kind kind)
    : AudioCaptureError(kind, std::string())
{
}

AudioCaptureError::AudioCaptureError(Kind kind, const std::string& message)
    : std::runtime_error(message.empty() ? std::string(nameOf(kind)) : message)
    , kind_(kind)
    , message_(message)
{
}

AudioCaptureError AudioCaptureError::configurationFailed(const std::string& message)
{
    return AudioCaptureError(Kind::configurationFailed, message);
}

std::string AudioCaptureError::localizedDescription() const
{
    switch (kind_) {
    case Kind::configurationFailed:
        return message_;
    case Kind::engineNotRunning:
        return "The microphone could not be started.";
    case Kind::formatError:
        return "The microphone's audio format is not supported.";
    case Kind::permissionDenied:
        return "Microphone access is not allowed.";
    case Kind::noInputFormat:
        return "No microphone input is available.";
    case Kind::converterCreationFailed:
        return "The microphone's audio could not be converted.";
    }
    return what();
}

bool isAudioCaptureError(const std::exception_ptr& failure, AudioCaptureError::Kind kind)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AudioCaptureError& error) {
        return error.kind() == kind;
    } catch (...) {
    }
    return false;
}

} // namespace nuvlo::audio
