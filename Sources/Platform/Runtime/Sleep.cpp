#include "Platform/Runtime/Sleep.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::runtime {

boost::asio::awaitable<bool> sleepUntil(TimePoint deadline)
{
    auto [ec] = co_await asyncWaitUntil(Runtime::current().clock(), deadline,
                                        boost::asio::as_tuple(boost::asio::use_awaitable));
    co_return !ec;
}

boost::asio::awaitable<bool> sleepFor(Duration duration)
{
    co_return co_await sleepUntil(deadlineAfter(Runtime::current().clock().now(), duration));
}

} // namespace nuvlo::runtime
