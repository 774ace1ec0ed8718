#include "Platform/Runtime/Clock.h"

#include <limits>
#include <memory>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/consign.hpp>
#include <boost/asio/steady_timer.hpp>

namespace nuvlo::runtime {

TimePoint deadlineAfter(TimePoint start, Duration wait) noexcept
{
    const auto from = start.time_since_epoch().count();
    const auto by = wait.count();
    using Limits = std::numeric_limits<Duration::rep>;
    if (by > 0 && from > Limits::max() - by)
        return TimePoint::max();
    if (by < 0 && from < Limits::min() - by)
        return TimePoint::min();
    return TimePoint(Duration(from + by));
}

TimePoint SystemClock::now() const { return std::chrono::steady_clock::now(); }

WallTime SystemClock::wallNow() const { return std::chrono::system_clock::now(); }

void SystemClock::asyncWaitUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler)
{
    auto timer = std::make_shared<boost::asio::steady_timer>(executor, deadline);
    // The slot reaches the timer through a weak reference, not through the timer's own wait: a
    // context that shuts down destroys the wait and the timer with it, and a signal emitted after
    // that must find nothing rather than the freed timer.
    auto slot = boost::asio::get_associated_cancellation_slot(handler);
    if (slot.is_connected())
        slot.assign([weak = std::weak_ptr(timer)](boost::asio::cancellation_type) {
            if (auto live = weak.lock())
                live->cancel();
        });
    auto unslotted = boost::asio::bind_cancellation_slot(boost::asio::cancellation_slot(), std::move(handler));
    timer->async_wait(boost::asio::bind_executor(executor, boost::asio::consign(std::move(unslotted), timer)));
}

void Clock::asyncGuardUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler,
                            std::shared_ptr<const std::atomic<bool>>)
{
    asyncWaitUntil(deadline, std::move(executor), std::move(handler));
}

bool SystemClock::blockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                             const std::function<bool()>& ready)
{
    return changed.wait_until(lock, deadline, ready);
}

} // namespace nuvlo::runtime
