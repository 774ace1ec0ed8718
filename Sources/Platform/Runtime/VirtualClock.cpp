#include "Platform/Runtime/VirtualClock.h"

#include <algorithm>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

namespace nuvlo::runtime {

struct VirtualClock::Waiter {
    boost::asio::any_io_executor executor;
    WaitHandler handler;
    // Set instead for a thread blocked until this deadline: woken in place.
    std::function<void()> wake;
    // Set for a wait that only guards: it counts while this holds.
    std::shared_ptr<const std::atomic<bool>> guarding;

    bool counts() const { return !guarding || guarding->load(std::memory_order_acquire); }
};

// What a clock hand may look at of a blocked thread's frame, under that thread's lock.
struct VirtualClock::Blocked {
    std::mutex* lock;
    const std::function<bool()>* ready;
    const bool* expired;
};

namespace {

// Set in the order of an asynchronous wait: at one instant a blocked thread's bound falls due
// first (a blocking wait's own bound wins a tie with the work it waits for, as it is meant to),
// then the waits in their order of arrival.
constexpr std::uint64_t asynchronous = std::uint64_t(1) << 63;

// Runs on the handler's own executor: its cancellation slot is only touched there.
void complete(const boost::asio::any_io_executor& executor, WaitHandler handler, boost::system::error_code ec)
{
    boost::asio::post(executor, [handler = std::move(handler), ec]() mutable {
        boost::asio::get_associated_cancellation_slot(handler).clear();
        std::move(handler)(ec);
    });
}

} // namespace

VirtualClock::VirtualClock(WallTime wallStart)
    : ticks_(Duration(std::chrono::hours(1)).count())
    , wallOffset_((std::chrono::duration_cast<Duration>(wallStart.time_since_epoch()) - now().time_since_epoch()).count())
{
}

VirtualClock::~VirtualClock() { discardPendingWaits(); }

void VirtualClock::discardPendingWaits()
{
    std::map<Key, std::shared_ptr<Waiter>> pending;
    {
        std::lock_guard lock(mutex_);
        pending.swap(waiters_);
    }
    for (auto& [key, waiter] : pending) {
        if (waiter->wake)
            waiter->wake(); // a blocked thread is let go as if its bound passed
        else
            boost::asio::get_associated_cancellation_slot(waiter->handler).clear();
    }
}

TimePoint VirtualClock::now() const { return TimePoint(Duration(ticks_.load(std::memory_order_acquire))); }

WallTime VirtualClock::wallNow() const
{
    const Duration offset(wallOffset_.load(std::memory_order_acquire));
    return WallTime(std::chrono::duration_cast<WallTime::duration>(now().time_since_epoch() + offset));
}

void VirtualClock::setWallClockBy(Duration by) { wallOffset_.fetch_add(by.count(), std::memory_order_acq_rel); }

void VirtualClock::asyncWaitUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler)
{
    asyncGuardUntil(deadline, std::move(executor), std::move(handler), nullptr);
}

void VirtualClock::asyncGuardUntil(TimePoint deadline, boost::asio::any_io_executor executor, WaitHandler handler,
                                   std::shared_ptr<const std::atomic<bool>> guarding)
{
    auto slot = boost::asio::get_associated_cancellation_slot(handler);
    auto waiter = std::make_shared<Waiter>(Waiter{std::move(executor), std::move(handler), {}, std::move(guarding)});
    // The slot is set before the wait can fire: on a pool, the handler may otherwise run, and
    // its coroutine end, on another thread while the slot is still being assigned here.
    std::lock_guard lock(mutex_);
    Key key{deadline, asynchronous | nextSequence_++};
    if (slot.is_connected())
        slot.assign([this, key](boost::asio::cancellation_type) { cancel(key); });
    waiters_.emplace(key, std::move(waiter));
}

void VirtualClock::cancel(Key key)
{
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        auto found = waiters_.find(key);
        if (found == waiters_.end())
            return;
        waiter = std::move(found->second);
        waiters_.erase(found);
    }
    complete(waiter->executor, std::move(waiter->handler), boost::asio::error::operation_aborted);
}

bool VirtualClock::blockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                              const std::function<bool()>& ready)
{
    if (ready())
        return true;
    // The deadline waits among the others, so a clock hand moves time exactly to it.
    bool expired = false;
    std::mutex& blocked = *lock.mutex();
    Key key;
    {
        std::lock_guard clockLock(mutex_);
        if (now() >= deadline)
            return false;
        key = {deadline, nextSequence_++};
        waiters_.emplace(key, std::make_shared<Waiter>(Waiter{{}, {}, [&blocked, &changed, &expired] {
                                                                  std::lock_guard wakeLock(blocked);
                                                                  expired = true;
                                                                  changed.notify_all();
                                                              },
                                                              {}}));
        blocked_.emplace(key.second, Blocked{&blocked, &ready, &expired});
    }
    changed.wait(lock, [&] { return expired || ready(); });
    std::unique_lock clockLock(mutex_);
    blocked_.erase(key.second);
    const bool stillWaiting = !expired && waiters_.erase(key) > 0;
    clockLock.unlock();
    // Fired meanwhile: its wake still refers to this frame, so it must have run first.
    if (!expired && !stillWaiting)
        changed.wait(lock, [&] { return expired; });
    return ready();
}

std::optional<std::uint64_t> VirtualClock::stillBlockedWait() const
{
    std::lock_guard clockLock(mutex_);
    for (const auto& [sequence, blocked] : blocked_) {
        // The blocked thread takes the clock's lock while it holds its own: only a try here.
        std::unique_lock frameLock(*blocked.lock, std::try_to_lock);
        if (!frameLock.owns_lock())
            return std::nullopt;
        if (!*blocked.expired && !(*blocked.ready)())
            return sequence;
    }
    return std::nullopt;
}

bool VirtualClock::fireNextDueBy(TimePoint limit)
{
    std::vector<std::shared_ptr<Waiter>> firing;
    bool firedOneThatCounts = false;
    {
        std::lock_guard lock(mutex_);
        for (auto first = waiters_.begin(); !firedOneThatCounts && first != waiters_.end() && first->first.first <= limit;
             first = waiters_.erase(first)) {
            firedOneThatCounts = first->second->counts();
            moveTo(std::max(now(), first->first.first));
            firing.push_back(std::move(first->second));
        }
        if (!firedOneThatCounts)
            moveTo(std::max(now(), limit));
    }
    for (auto& waiter : firing) {
        if (waiter->wake)
            waiter->wake();
        else
            complete(waiter->executor, std::move(waiter->handler), {});
    }
    return firedOneThatCounts;
}

void VirtualClock::advanceTimeOnly(Duration by)
{
    std::lock_guard lock(mutex_);
    moveTo(deadlineAfter(now(), by));
}

std::optional<TimePoint> VirtualClock::nextDeadline() const
{
    std::lock_guard lock(mutex_);
    auto next = std::find_if(waiters_.begin(), waiters_.end(), [](const auto& entry) { return entry.second->counts(); });
    if (next == waiters_.end())
        return std::nullopt;
    return next->first.first;
}

std::size_t VirtualClock::pendingWaits() const
{
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(waiters_.begin(), waiters_.end(), [](const auto& entry) { return entry.second->counts(); }));
}

} // namespace nuvlo::runtime
