// Whether the user lets the program record the microphone, and the request that asks.
#pragma once

#include <functional>

namespace nuvlo::platform::audio {

enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

class MicrophonePermission {
public:
    virtual ~MicrophonePermission() = default;

    // Read without asking.
    virtual MicrophoneAuthorization status() const = 0;
    // Asks the user; the answer may arrive on any thread.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
};

} // namespace nuvlo::platform::audio
