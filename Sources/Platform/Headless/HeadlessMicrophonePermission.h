// Microphone access as tests set it: the status, and requests that wait until the test answers
// them (from any thread), as the user would in the system's prompt.
#pragma once

#include <mutex>
#include <vector>

#include "Platform/Audio/MicrophonePermission.h"

namespace nuvlo::platform::headless {

class HeadlessMicrophonePermission final : public audio::MicrophonePermission {
public:
    audio::MicrophoneAuthorization status() const override;
    void requestAccess(std::function<void(bool granted)> completion) override;

    void setStatus(audio::MicrophoneAuthorization status);
    // Answers every waiting request on the calling thread; the status follows the answer.
    void answer(bool granted);
    int requestCount() const;
    int pendingRequestCount() const;

private:
    mutable std::mutex mutex_;
    audio::MicrophoneAuthorization status_ = audio::MicrophoneAuthorization::authorized;
    std::vector<std::function<void(bool)>> pending_;
    int requests_ = 0;
};

} // namespace nuvlo::platform::headless
