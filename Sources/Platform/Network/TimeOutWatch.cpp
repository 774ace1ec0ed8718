#include "Platform/Network/TimeOutWatch.h"

#include <algorithm>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>

namespace nuvlo::net {

TimeOutWatch::TimeOutWatch(std::shared_ptr<runtime::Clock> clock, boost::asio::any_io_executor executor)
    : clock_(std::move(clock))
    , executor_(std::move(executor))
    , guarding_(std::make_shared<std::atomic<bool>>(false))
{
}

void TimeOutWatch::watch(ExchangeInterrupter& interrupter)
{
    const auto due = interrupter.nextDue();
    if (!due) {
        forget(interrupter);
        return;
    }
    if (!interrupter.watchHook_.is_linked())
        add(interrupter);
    if (!armedFor_ || *due < *armedFor_)
        arm(*due);
}

void TimeOutWatch::forget(ExchangeInterrupter& interrupter)
{
    if (interrupter.watchHook_.is_linked())
        remove(watched_.iterator_to(interrupter));
}

void TimeOutWatch::add(ExchangeInterrupter& interrupter)
{
    if (watched_.empty())
        guarding_->store(true, std::memory_order_release);
    watched_.push_back(interrupter);
}

void TimeOutWatch::remove(Watched::iterator position)
{
    watched_.erase(position);
    if (watched_.empty())
        guarding_->store(false, std::memory_order_release);
}

void TimeOutWatch::arm(runtime::TimePoint due)
{
    if (auto earlier = std::exchange(wait_, nullptr))
        earlier->emit(boost::asio::cancellation_type::all);
    armedFor_ = due;
    wait_ = std::make_shared<boost::asio::cancellation_signal>();
    // The handler owns its signal, so the clock may complete it after the watch is gone.
    auto onDue = [weak = weak_from_this(), arming = ++arming_, signal = wait_](boost::system::error_code ec) {
        if (auto self = weak.lock(); self && !ec)
            self->fallDue(arming);
    };
    clock_->asyncGuardUntil(due, executor_,
                            runtime::WaitHandler(boost::asio::bind_cancellation_slot(wait_->slot(), std::move(onDue))),
                            guarding_);
}

void TimeOutWatch::fallDue(std::uint64_t arming)
{
    if (arming != arming_)
        return;
    armedFor_.reset();
    wait_.reset();
    const auto now = clock_->now();
    std::optional<runtime::TimePoint> earliest;
    std::vector<std::shared_ptr<ExchangeInterrupter>> due;
    for (auto position = watched_.begin(); position != watched_.end();) {
        const auto next = position->nextDue();
        if (next && *next > now) {
            earliest = earliest ? std::min(*earliest, *next) : *next;
            ++position;
            continue;
        }
        // With no due time (paused, no whole-exchange bound) it is watched again as it resumes.
        if (next)
            due.push_back(position->shared_from_this());
        remove(position++);
    }
    if (earliest)
        arm(*earliest);
    // Interrupting closes connections, so it runs once the list is no longer walked.
    for (const auto& interrupter : due)
        interrupter->interrupt(NetworkFailure::timedOut);
}

} // namespace nuvlo::net
