// The failures of opening a live socket, and its first-message time-out. They carry no words of
// their own beyond the generic description the user sees.
#pragma once

#include <stdexcept>
#include <string>

#include "App/Meeting/Transcript/AudioSource.h"

namespace nuvlo::meeting {

class WebSocketError : public std::runtime_error {
public:
    enum class Kind { invalidURL, invalidResponse, invalidSettings };

    explicit WebSocketError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// No first message within the wait: "WebSocket connection timeout" (domain
// "com.nuvlo.websocket", code -1); the system-audio socket words it as its own.
class LiveSocketConnectionTimeout : public std::runtime_error {
public:
    static constexpr const char* domain = "com.nuvlo.websocket";
    static constexpr int code = -1;
    explicit LiveSocketConnectionTimeout(AudioSource source);
};

} // namespace nuvlo::meeting
