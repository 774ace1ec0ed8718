// The user's session as the system reports it: locked, screen saver, display asleep, each change
// announced, and how long the user has been idle.
#pragma once

#include <functional>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {

enum class SessionChange { locked, unlocked, screenSaverStarted, screenSaverStopped, displaysSlept, displaysWoke };

class SessionState {
public:
    virtual ~SessionState() = default;

    virtual bool isScreenLocked() const = 0;
    virtual bool isScreenSaverRunning() const = 0;
    virtual bool isDisplayAsleep() const = 0;
    // Time since the user's last input of any kind: keyboard, pointer or tablet.
    virtual runtime::Duration idleTime() const = 0;
    // Each change, on the main thread, after the state above shows it.
    [[nodiscard]] virtual runtime::Subscription observe(std::function<void(SessionChange)> handler) = 0;
};

} // namespace nuvlo::platform
