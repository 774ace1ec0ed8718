#include "Platform/Network/ExchangeInterrupter.h"

#include <boost/asio/bind_cancellation_slot.hpp>

namespace nuvlo::net {

ExchangeInterrupter::~ExchangeInterrupter() { disarmTimeOut(); }

void ExchangeInterrupter::attach(std::function<void()> closeConnection)
{
    close_ = std::move(closeConnection);
    if (reason_ && close_)
        close_();
}

void ExchangeInterrupter::interrupt(NetworkFailure reason)
{
    if (!reason_)
        reason_ = reason;
    if (close_)
        close_();
}

void ExchangeInterrupter::armTimeOut(runtime::Clock& clock, runtime::TimePoint deadline,
                                     boost::asio::any_io_executor executor)
{
    disarmTimeOut();
    // The handler owns its signal, so the clock may complete it after this object is gone.
    timer_ = std::make_shared<boost::asio::cancellation_signal>();
    std::weak_ptr<ExchangeInterrupter> weak = weak_from_this();
    auto onTimeOut = [weak, timer = timer_](boost::system::error_code ec) {
        if (auto self = weak.lock(); self && !ec)
            self->interrupt(NetworkFailure::timedOut);
    };
    clock.asyncWaitUntil(deadline, std::move(executor),
                         runtime::WaitHandler(boost::asio::bind_cancellation_slot(timer_->slot(), std::move(onTimeOut))));
}

void ExchangeInterrupter::disarmTimeOut()
{
    if (auto timer = std::exchange(timer_, nullptr))
        timer->emit(boost::asio::cancellation_type::all);
}

void ExchangeInterrupter::check(const boost::system::error_code& ec) const
{
    if (reason_)
        throw makeNetworkError(*reason_);
    if (ec)
        throw makeNetworkError(ec);
}

} // namespace nuvlo::net
