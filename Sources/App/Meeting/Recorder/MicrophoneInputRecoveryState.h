// Where the recorder's microphone stands after a device change or a stall: capturing, being
// reconnected, or given up with a message for the user.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct MicrophoneInputRecoveryState {
    enum class Kind { idle, reconnecting, failed };
    Kind kind = Kind::idle;
    std::string message{};

    static MicrophoneInputRecoveryState failed(std::string message) { return {Kind::failed, std::move(message)}; }
    bool operator==(const MicrophoneInputRecoveryState&) const = default;
};

} // namespace nuvlo::meeting
