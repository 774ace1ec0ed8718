// A session that tests lock, put to sleep, wake and leave idle; every change of state is announced.
#pragma once

#include "Platform/Runtime/EventSubject.h"
#include "Platform/SessionState.h"

namespace nuvlo::platform::headless {

class HeadlessSessionState final : public SessionState {
public:
    bool isScreenLocked() const override { return locked_; }
    bool isScreenSaverRunning() const override { return screenSaver_; }
    bool isDisplayAsleep() const override { return displayAsleep_; }
    std::optional<runtime::TimePoint> lastWakeOrUnlock() const override { return lastWakeOrUnlock_; }
    runtime::Duration idleTime() const override { return idle_; }
    runtime::Subscription observe(std::function<void(SessionChange)> handler) override;

    void setScreenLocked(bool locked);
    void setScreenSaverRunning(bool running);
    void setDisplayAsleep(bool asleep);
    void setSystemAsleep(bool asleep);
    void setIdleTime(runtime::Duration idle) { idle_ = idle; }

private:
    void change(bool& flag, bool value, SessionChange on, SessionChange off);

    bool locked_ = false;
    bool screenSaver_ = false;
    bool displayAsleep_ = false;
    bool systemAsleep_ = false;
    std::optional<runtime::TimePoint> lastWakeOrUnlock_;
    runtime::Duration idle_{};
    runtime::EventSubject<SessionChange> changes_;
};

} // namespace nuvlo::platform::headless
