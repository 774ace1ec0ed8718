// Thins a stream of change signals to at most one call per interval on the clock, keeping the
// newest: the first signal calls at once, later ones within the interval make one call at its
// end. Each call runs one turn of the main thread after it is due, so the change itself has
// landed. Going away cancels a call still due. Main thread only.
#pragma once

#include <functional>
#include <memory>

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
    struct State;
    std::shared_ptr<State> state_;
    runtime::TaskScope tasks_{"PageChangeThrottle"};
};

} // namespace nuvlo
