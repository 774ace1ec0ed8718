#include "Platform/Runtime/StartedLater.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo::runtime {

boost::asio::awaitable<void> startedLater(boost::asio::awaitable<void> task)
{
    auto executor = co_await boost::asio::this_coro::executor;
    co_await boost::asio::post(executor, boost::asio::use_awaitable);
    co_await std::move(task);
}

} // namespace nuvlo::runtime
