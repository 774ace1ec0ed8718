// The recorder's audio-setup failures, with the texts the user sees.
#pragma once

#include <stdexcept>

namespace nuvlo::meeting {

class AudioError : public std::runtime_error {
public:
    enum class Kind { engineSetupFailed, invalidFormat, recordingFailed, permissionDenied };

    explicit AudioError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace nuvlo::meeting
