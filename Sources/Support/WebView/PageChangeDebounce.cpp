#include "Support/WebView/PageChangeDebounce.h"

#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/StartedLater.h"

namespace nuvlo {

PageChangeDebounce::PageChangeDebounce(runtime::Duration quiet, std::function<void()> action)
    : quiet_(quiet)
    , action_(std::make_shared<std::function<void()>>(std::move(action)))
{
}

PageChangeDebounce::~PageChangeDebounce() { tasks_.close(); }

void PageChangeDebounce::signal()
{
    tasks_.cancel(pending_);
    std::weak_ptr<std::function<void()>> weak = action_;
    pending_ = tasks_.spawn("debounced page state", [](std::weak_ptr<std::function<void()>> weak,
                                                       runtime::Duration quiet) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(quiet))
            co_return;
        co_await runtime::startedLater([](std::weak_ptr<std::function<void()>> weak) -> boost::asio::awaitable<void> {
            if (auto action = weak.lock())
                (*action)();
            co_return;
        }(weak));
    }(weak, quiet_));
}

runtime::Subscription PageChangeDebounce::follow(runtime::EventSubject<>& changes)
{
    return changes.subscribe([this] { signal(); });
}

} // namespace nuvlo
