// Time for everything that waits: production uses the steady and system clocks,
// tests a virtual clock they advance, so long schedules run in virtual time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/system/error_code.hpp>

namespace nuvlo::runtime {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;
using WaitHandler = boost::asio::any_completion_handler<void(boost::system::error_code)>;

// `wait` after `start`, held to the clock's range: a wait too long for the clock's count waits for
// ever rather than wrapping into the past, and one too far back is already due. Every deadline the
// runtime computes from a duration is this.
TimePoint deadlineAfter(TimePoint start, Duration wait) noexcept;

class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    virtual WallTime wallNow() const = 0;

    // Completes the handler on `executor` (its own) once `deadline` has passed, with an empty
    // error code, or with operation_aborted when its cancellation slot fires first.
    virtual void asyncWaitUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler) = 0;
    // The same, for a wait that only guards work and matters while `guarding` holds: a clock
    // that tests move on to the next deadline passes it over while it does not, yet still
    // completes it as time passes it. This one treats it as any wait.
    virtual void asyncGuardUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler,
                                 std::shared_ptr<const std::atomic<bool>> guarding);

    // Blocks the calling thread, `lock` held around each look at `ready`, until `ready()` holds
    // (whoever makes it hold notifies `changed`) or `deadline` passes. True when it holds.
    virtual bool blockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                            const std::function<bool()>& ready) = 0;
};

// The steady and system clocks of the machine.
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    WallTime wallNow() const override;
    void asyncWaitUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler) override;
    bool blockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                    const std::function<bool()>& ready) override;
};

} // namespace nuvlo::runtime
