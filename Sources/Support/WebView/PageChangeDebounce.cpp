#include "Support/WebView/PageChangeDebounce.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Platform/Runtime/Sleep.h"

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
        auto executor = co_await boost::asio::this_coro::executor;
        co_await boost::asio::post(executor, boost::asio::use_awaitable);
        if (auto action = weak.lock())
            (*action)();
    }(weak, quiet_));
}

} // namespace nuvlo
