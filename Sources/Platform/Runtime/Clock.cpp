#include "Platform/Runtime/Clock.h"

#include <memory>

#include <boost/asio/consign.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/bind_executor.hpp>

namespace nuvlo::runtime {

TimePoint SystemClock::now() const { return std::chrono::steady_clock::now(); }

WallTime SystemClock::wallNow() const { return std::chrono::system_clock::now(); }

void SystemClock::asyncWaitUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler)
{
    auto timer = std::make_shared<boost::asio::steady_timer>(executor, deadline);
    // The handler keeps its cancellation slot, so cancelling the waiter cancels the timer.
    timer->async_wait(boost::asio::bind_executor(executor, boost::asio::consign(std::move(handler), timer)));
}

bool SystemClock::blockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                             const std::function<bool()>& ready)
{
    return changed.wait_until(lock, deadline, ready);
}

} // namespace nuvlo::runtime
