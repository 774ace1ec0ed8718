// A session that tests lock, wake and leave idle.
#pragma once

#include "Platform/SessionState.h"

namespace nuvlo::platform::headless {

class HeadlessSessionState final : public SessionState {
public:
    bool isScreenLocked() const override { return locked_; }
    bool isScreenSaverRunning() const override { return screenSaver_; }
    bool isDisplayAsleep() const override { return displayAsleep_; }
    std::optional<runtime::TimePoint> lastWakeOrUnlock() const override { return lastWake_; }
    runtime::Duration idleTime() const override { return idle_; }

    void setScreenLocked(bool locked) { locked_ = locked; }
    void setScreenSaverRunning(bool running) { screenSaver_ = running; }
    void setDisplayAsleep(bool asleep) { displayAsleep_ = asleep; }
    void setLastWakeOrUnlock(std::optional<runtime::TimePoint> time) { lastWake_ = time; }
    void setIdleTime(runtime::Duration idle) { idle_ = idle; }

private:
    bool locked_ = false;
    bool screenSaver_ = false;
    bool displayAsleep_ = false;
    std::optional<runtime::TimePoint> lastWake_;
    runtime::Duration idle_{};
};

} // namespace nuvlo::platform::headless
