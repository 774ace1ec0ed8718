// Thins a stream of change signals to at most one call per interval on the clock, keeping the
// newest: the first signal calls at once, later ones within the interval make one call at its
// end. Each call runs one turn of the main thread after it is due, so the change itself has
// landed. Going away cancels a call still due. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class PageChangeThrottle {
public:
    PageChangeThrottle(runtime::Duration interval, std::function<void()> action);
    ~PageChangeThrottle();
    PageChangeThrottle(const PageChangeThrottle&) = delete;
    PageChangeThrottle& operator=(const PageChangeThrottle&) = delete;

    void signal();

private:
    void schedule(runtime::TimePoint due);

    runtime::Duration interval_;
    std::shared_ptr<std::function<void()>> action_;
    std::optional<runtime::TimePoint> lastCall_;
    bool pending_ = false;
    runtime::TaskScope tasks_{"PageChangeThrottle"};
};

} // namespace nuvlo
