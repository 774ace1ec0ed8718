// A clock that moves only when a test advances it. Waits fall due in deadline order. A guarding
// wait whose work is idle is neither counted nor a deadline to move to; time passing it fires it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::runtime {

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(WallTime wallStart = WallTime(std::chrono::hours(24 * 365 * 56)));
    ~VirtualClock() override;

    TimePoint now() const override;
    WallTime wallNow() const override;
    void asyncWaitUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler) override;
    void asyncGuardUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler,
                         std::shared_ptr<const std::atomic<bool>> guarding) override;
    bool blockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                    const std::function<bool()>& ready) override;

    // Moves time to the earliest pending deadline at or before `limit` and fires that wait
    // (the handler is posted to its executor), with the idle guarding waits time passes on the
    // way. Returns false, with time moved to `limit`, when no other wait falls due by then.
    bool fireNextDueBy(TimePoint limit);

    // Moves time forward without firing anything; the next fireNextDueBy fires what fell due.
    void advanceTimeOnly(Duration by);
    // The wall clock is set forward (or back, for a negative `by`), as a person or the network's
    // time does; steady time and the waits stay as they are.
    void setWallClockBy(Duration by);

    // A thread blocked in blockUntil that still waits (neither ready nor past its bound), by the
    // wait's sequence; none when no thread does, or when one's lock is held right now (it is
    // being woken or is about to wait), so a clock hand asks again.
    std::optional<std::uint64_t> stillBlockedWait() const;

    // Neither counts an idle guarding wait.
    std::size_t pendingWaits() const;
    // The earliest pending deadline; none when nothing waits.
    std::optional<TimePoint> nextDeadline() const;

    // Destroys every pending wait without completing it. A waiting coroutine's frame is then
    // destroyed through its executor, so this must run while the executors still exist.
    void discardPendingWaits();

private:
    struct Waiter;
    struct Blocked;
    using Key = std::pair<TimePoint, std::uint64_t>;

    void cancel(Key key);

    // Under mutex_, so that time and the waits move together.
    void moveTo(TimePoint time) { ticks_.store(time.time_since_epoch().count(), std::memory_order_release); }

    mutable std::mutex mutex_;
    // Written under mutex_, read without it: now() is asked on every read of every exchange.
    std::atomic<Duration::rep> ticks_;
    // Read on any thread, like ticks_.
    std::atomic<Duration::rep> wallOffset_;
    std::uint64_t nextSequence_ = 0;
    std::map<Key, std::shared_ptr<Waiter>> waiters_;
    // The threads in blockUntil, from its wait until it returns; under mutex_.
    std::map<std::uint64_t, Blocked> blocked_;
};

} // namespace nuvlo::runtime
