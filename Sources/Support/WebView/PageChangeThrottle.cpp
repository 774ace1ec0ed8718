#include "Support/WebView/PageChangeThrottle.h"

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/StartedLater.h"

namespace nuvlo {

PageChangeThrottle::PageChangeThrottle(runtime::Duration interval, std::function<void()> action)
    : interval_(interval)
    , action_(std::make_shared<std::function<void()>>(std::move(action)))
{
}

PageChangeThrottle::~PageChangeThrottle() { tasks_.close(); }

void PageChangeThrottle::signal()
{
    if (pending_)
        return;
    pending_ = true;
    const auto now = runtime::Runtime::current().clock().now();
    schedule(lastCall_ && now - *lastCall_ < interval_ ? *lastCall_ + interval_ : now);
}

void PageChangeThrottle::schedule(runtime::TimePoint due)
{
    // The throttle outlives its tasks (closing the scope cancels them), so they may reach it.
    tasks_.spawn("throttled page change", [](PageChangeThrottle* self, runtime::TimePoint due) -> boost::asio::awaitable<void> {
        if (due > runtime::Runtime::current().clock().now() && !co_await runtime::sleepUntil(due))
            co_return;
        self->pending_ = false;
        self->lastCall_ = runtime::Runtime::current().clock().now();
        std::weak_ptr<std::function<void()>> weak = self->action_;
        co_await runtime::startedLater([](std::weak_ptr<std::function<void()>> weak) -> boost::asio::awaitable<void> {
            if (auto action = weak.lock())
                (*action)();
            co_return;
        }(weak));
    }(this, due));
}

} // namespace nuvlo
