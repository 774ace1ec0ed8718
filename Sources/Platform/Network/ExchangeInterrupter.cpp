#include "Platform/Network/ExchangeInterrupter.h"

#include <algorithm>

#include <boost/asio/bind_cancellation_slot.hpp>

namespace nuvlo::net {

ExchangeInterrupter::ExchangeInterrupter(std::shared_ptr<runtime::Clock> clock, boost::asio::any_io_executor executor)
    : clock_(std::move(clock))
    , executor_(std::move(executor))
{
}

ExchangeInterrupter::~ExchangeInterrupter() { cancelWait(); }

void ExchangeInterrupter::attach(std::function<void()> closeConnection)
{
    close_ = std::move(closeConnection);
    if (reason_ && close_)
        close_();
}

void ExchangeInterrupter::whileResolving(std::function<void()> abandon)
{
    abandon_ = std::move(abandon);
    if (reason_ && abandon_)
        std::exchange(abandon_, {})();
}

void ExchangeInterrupter::interrupt(NetworkFailure reason)
{
    if (!reason_)
        reason_ = reason;
    stop();
    if (abandon_)
        std::exchange(abandon_, {})();
    if (close_)
        close_();
}

void ExchangeInterrupter::start(TimeOuts timeOuts)
{
    timeOuts_ = timeOuts;
    paused_ = false;
    lastProgress_ = clock_->now();
    exchangeDeadline_ = lastProgress_ + timeOuts.exchange;
    cancelWait();
    schedule();
}

void ExchangeInterrupter::progress()
{
    if (timeOuts_.betweenReads > runtime::Duration::zero())
        lastProgress_ = clock_->now();
}

void ExchangeInterrupter::pause() { paused_ = true; }

void ExchangeInterrupter::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    lastProgress_ = clock_->now();
    schedule();
}

void ExchangeInterrupter::stop()
{
    timeOuts_ = {};
    cancelWait();
}

void ExchangeInterrupter::check(const boost::system::error_code& ec) const
{
    if (reason_)
        throw makeNetworkError(*reason_);
    if (ec)
        throw makeNetworkError(ec);
}

std::optional<runtime::TimePoint> ExchangeInterrupter::nextDue() const
{
    std::optional<runtime::TimePoint> due;
    if (timeOuts_.exchange > runtime::Duration::zero())
        due = exchangeDeadline_;
    if (timeOuts_.betweenReads > runtime::Duration::zero() && !paused_) {
        const auto gapEnd = lastProgress_ + timeOuts_.betweenReads;
        due = due ? std::min(*due, gapEnd) : gapEnd;
    }
    return due;
}

void ExchangeInterrupter::schedule()
{
    const auto due = nextDue();
    // Progress only moves the due time later, so a wait that is already pending re-checks then.
    if (!due || (waitingUntil_ && *waitingUntil_ <= *due))
        return;
    cancelWait();
    waitingUntil_ = *due;
    wait_ = std::make_shared<boost::asio::cancellation_signal>();
    std::weak_ptr<ExchangeInterrupter> weak = weak_from_this();
    // The handler owns its signal, so the clock may complete it after this object is gone.
    auto onDue = [weak, arming = arming_, signal = wait_](boost::system::error_code ec) {
        if (auto self = weak.lock(); self && !ec)
            self->fallDue(arming);
    };
    clock_->asyncWaitUntil(*due, executor_,
                           runtime::WaitHandler(boost::asio::bind_cancellation_slot(wait_->slot(), std::move(onDue))));
}

void ExchangeInterrupter::fallDue(std::uint64_t arming)
{
    if (arming != arming_)
        return;
    ++arming_;
    waitingUntil_.reset();
    wait_.reset();
    const auto due = nextDue();
    if (!due)
        return;
    if (clock_->now() >= *due)
        interrupt(NetworkFailure::timedOut);
    else
        schedule();
}

void ExchangeInterrupter::cancelWait()
{
    ++arming_;
    waitingUntil_.reset();
    if (auto wait = std::exchange(wait_, nullptr))
        wait->emit(boost::asio::cancellation_type::all);
}

} // namespace nuvlo::net
