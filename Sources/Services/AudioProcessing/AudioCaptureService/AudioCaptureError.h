// The microphone capture service's errors. Callers look at the kind, and at the message of a
// refused admission.
#pragma once

#include <stdexcept>
#include <string>

namespace nuvlo::audio {

class AudioCaptureError : public std::runtime_error {
public:
    enum class Kind {
        configurationFailed,
        engineNotRunning,
        formatError,
        permissionDenied,
        noInputFormat,
        converterCreationFailed,
    };

    explicit AudioCaptureError(Kind kind);
    static AudioCaptureError configurationFailed(const std::string& message);

    Kind kind() const { return kind_; }
    // The text of configurationFailed; empty for the other kinds.
    const std::string& message() const { return message_; }
    // What the user is told: the text of configurationFailed, a short sentence for the others.
    std::string localizedDescription() const;

private:
    AudioCaptureError(Kind kind, const std::string& message);

    Kind kind_;
    std::string message_;
};

// True for an AudioCaptureError of that kind.
bool isAudioCaptureError(const std::exception_ptr& failure, AudioCaptureError::Kind kind);

} // namespace nuvlo::audio
