#include "Platform/Headless/HeadlessSessionState.h"

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

runtime::Subscription HeadlessSessionState::observe(std::function<void(SessionChange)> handler)
{
    return changes_.subscribe(std::move(handler));
}

void HeadlessSessionState::setScreenLocked(bool locked)
{
    change(locked_, locked, SessionChange::locked, SessionChange::unlocked);
}

void HeadlessSessionState::setScreenSaverRunning(bool running)
{
    change(screenSaver_, running, SessionChange::screenSaverStarted, SessionChange::screenSaverStopped);
}

void HeadlessSessionState::setDisplayAsleep(bool asleep)
{
    change(displayAsleep_, asleep, SessionChange::displaysSlept, SessionChange::displaysWoke);
}

void HeadlessSessionState::setSystemAsleep(bool asleep)
{
    change(systemAsleep_, asleep, SessionChange::systemSlept, SessionChange::systemWoke);
}

// The system announces transitions only; setting a flag to what it is says nothing.
void HeadlessSessionState::change(bool& flag, bool value, SessionChange on, SessionChange off)
{
    if (flag == value)
        return;
    flag = value;
    // The system's own wake leaves the user away until the displays wake.
    if (!value && off != SessionChange::systemWoke)
        lastWakeOrUnlock_ = runtime::Runtime::current().clock().now();
    changes_.send(value ? on : off);
}

} // namespace nuvlo::platform::headless
