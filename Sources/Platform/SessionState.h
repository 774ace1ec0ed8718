// The user's session as the system reports it: locked, screen saver, display asleep, each change
// (the system's sleep and wake too) announced, when the user last came back, and how long the
// user has been idle.
#pragma once

#include <functional>
#include <optional>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {

enum class SessionChange {
    locked,
    unlocked,
    screenSaverStarted,
    screenSaverStopped,
    displaysSlept,
    displaysWoke,
    systemSlept,
    systemWoke,
};

// A change after which no key event reaches the program until the session is back, so a key held
// now may come up unseen.
constexpr bool takesTheKeyboard(SessionChange change)
{
    return change == SessionChange::locked || change == SessionChange::screenSaverStarted ||
           change == SessionChange::displaysSlept || change == SessionChange::systemSlept;
}

class SessionState {
public:
    virtual ~SessionState() = default;

    virtual bool isScreenLocked() const = 0;
    virtual bool isScreenSaverRunning() const = 0;
    virtual bool isDisplayAsleep() const = 0;
    // When the user last unlocked, stopped the screen saver or woke the displays, on the runtime's
    // clock; none since the program started.
    virtual std::optional<runtime::TimePoint> lastWakeOrUnlock() const = 0;
    // Time since the user's last input of any kind: keyboard, pointer or tablet.
    virtual runtime::Duration idleTime() const = 0;
    // Each change, on the main thread, after the state above shows it.
    [[nodiscard]] virtual runtime::Subscription observe(std::function<void(SessionChange)> handler) = 0;
};

} // namespace nuvlo::platform
