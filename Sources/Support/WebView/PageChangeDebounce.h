// Coalesces a burst of change signals into one call: `quiet` after the last signal on the clock,
// and one more turn of the main thread later, so the change itself has landed. Going away cancels
// a call still due. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class PageChangeDebounce {
public:
    PageChangeDebounce(runtime::Duration quiet, std::function<void()> action);
    ~PageChangeDebounce();
    PageChangeDebounce(const PageChangeDebounce&) = delete;
    PageChangeDebounce& operator=(const PageChangeDebounce&) = delete;

    void signal();
    // Signals on every event of `changes` while the subscription lives; it must end before the
    // debounce does.
    [[nodiscard]] runtime::Subscription follow(runtime::EventSubject<>& changes);

private:
    runtime::Duration quiet_;
    std::shared_ptr<std::function<void()>> action_;
    runtime::TaskId pending_ = 0;
    runtime::TaskScope tasks_{"PageChangeDebounce"};
};

} // namespace nuvlo
