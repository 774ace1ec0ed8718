// The user's session as the system reports it: locked, screen saver, display asleep, the last
// wake or unlock, and how long the user has been idle.
#pragma once

#include <optional>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform {

class SessionState {
public:
    virtual ~SessionState() = default;

    virtual bool isScreenLocked() const = 0;
    virtual bool isScreenSaverRunning() const = 0;
    virtual bool isDisplayAsleep() const = 0;
    // On the runtime's clock; none when the session has not woken or been unlocked since it began.
    virtual std::optional<runtime::TimePoint> lastWakeOrUnlock() const = 0;
    // Time since the user's last input.
    virtual runtime::Duration idleTime() const = 0;
};

} // namespace nuvlo::platform
