// A change spread over a stretch of the runtime's clock, such as a window's frame or alpha
// moving to a new value: how far it has got, and a completion that runs once.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform::headless {

class HeadlessClockTransition {
public:
    // Starts a transition over `duration` (> 0). When the time is up, `arrive` runs, then
    // `completion`, unless end() or another begin() came first. Main thread only.
    void begin(runtime::Duration duration, std::function<void()> arrive, std::function<void()> completion);
    bool isRunning() const { return running_ != nullptr; }
    // From 0 at the start to 1 at the end.
    double fraction() const;
    // Stops where it stands; the completion is posted to the main thread.
    void end();

private:
    struct Running {
        runtime::TimePoint start;
        runtime::Duration duration;
        std::function<void()> arrive;
        std::function<void()> completion;
    };

    std::shared_ptr<Running> running_;
};

} // namespace nuvlo::platform::headless
