#include "Support/WebView/PageChangeThrottle.h"

#include <optional>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/StartedLater.h"

namespace nuvlo {

// Held weakly by the tasks: one that starts or wakes after the throttle went does nothing.
struct PageChangeThrottle::State {
    runtime::Duration interval;
    std::function<void()> action;
    std::optional<runtime::TimePoint> lastCall;
    bool pending = false;
};

PageChangeThrottle::PageChangeThrottle(runtime::Duration interval, std::function<void()> action)
    : state_(std::make_shared<State>(State{interval, std::move(action), std::nullopt, false}))
{
}

PageChangeThrottle::~PageChangeThrottle() { tasks_.close(); }

void PageChangeThrottle::signal()
{
    if (state_->pending)
        return;
    state_->pending = true;
    const auto now = runtime::Runtime::current().clock().now();
    const auto due = state_->lastCall && now - *state_->lastCall < state_->interval ? *state_->lastCall + state_->interval : now;
    tasks_.spawn("throttled page change", [](std::weak_ptr<State> weak, runtime::TimePoint due) -> boost::asio::awaitable<void> {
        if (due > runtime::Runtime::current().clock().now() && !co_await runtime::sleepUntil(due))
            co_return;
        if (auto state = weak.lock()) {
            state->pending = false;
            state->lastCall = runtime::Runtime::current().clock().now();
        } else {
            co_return;
        }
        co_await runtime::startedLater([](std::weak_ptr<State> weak) -> boost::asio::awaitable<void> {
            // A copy: the action may end the throttle.
            std::function<void()> action;
            if (auto state = weak.lock())
                action = state->action;
            if (action)
                action();
            co_return;
        }(weak));
    }(state_, due));
}

} // namespace nuvlo
