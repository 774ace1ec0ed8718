#include "Platform/Network/ExchangeInterrupter.h"

#include <algorithm>

#include "Platform/Network/TimeOutWatch.h"

namespace nuvlo::net {

ExchangeInterrupter::ExchangeInterrupter(std::shared_ptr<TimeOutWatch> watch)
    : watch_(std::move(watch))
    , clock_(watch_->clock())
{
}

ExchangeInterrupter::~ExchangeInterrupter() { watch_->forget(*this); }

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
    lastProgress_ = clock_.now();
    exchangeDeadline_ = runtime::deadlineAfter(lastProgress_, timeOuts.exchange);
    watch_->watch(*this);
}

void ExchangeInterrupter::progress()
{
    if (timeOuts_.betweenReads > runtime::Duration::zero())
        lastProgress_ = clock_.now();
}

void ExchangeInterrupter::pause() { paused_ = true; }

void ExchangeInterrupter::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    lastProgress_ = clock_.now();
    watch_->watch(*this);
}

void ExchangeInterrupter::stop()
{
    timeOuts_ = {};
    watch_->forget(*this);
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
        const auto gapEnd = runtime::deadlineAfter(lastProgress_, timeOuts_.betweenReads);
        due = due ? std::min(*due, gapEnd) : gapEnd;
    }
    return due;
}

} // namespace nuvlo::net
