// The time-outs of several exchanges (a session's on one network thread, or one connection's) with
// one clock wait among them, armed at the earliest due time. An exchange that starts or ends
// leaves the wait as it is unless its own due time is earlier, since progress only moves due times
// later: a run of exchanges arms and cancels nothing, and after the last one the wait falls due once
// more, finds nothing, and the watch is quiet. Network thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/intrusive/list.hpp>

#include "Platform/Network/ExchangeInterrupter.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::net {

class TimeOutWatch : public std::enable_shared_from_this<TimeOutWatch> {
public:
    TimeOutWatch(std::shared_ptr<runtime::Clock> clock, boost::asio::any_io_executor executor);

    runtime::Clock& clock() const { return *clock_; }

    // Watched until it falls due or is forgotten; one with no due time is not watched.
    void watch(ExchangeInterrupter& interrupter);
    void forget(ExchangeInterrupter& interrupter);

private:
    using Watched = boost::intrusive::list<
        ExchangeInterrupter,
        boost::intrusive::member_hook<ExchangeInterrupter, ExchangeInterrupter::WatchHook, &ExchangeInterrupter::watchHook_>>;

    void add(ExchangeInterrupter& interrupter);
    void remove(Watched::iterator position);
    void arm(runtime::TimePoint due);
    void fallDue(std::uint64_t arming);

    std::shared_ptr<runtime::Clock> clock_;
    boost::asio::any_io_executor executor_;
    Watched watched_;
    // Holds while anything is watched: only then does the pending wait guard anything.
    std::shared_ptr<std::atomic<bool>> guarding_;
    // Only the arming that is current acts when it falls due.
    std::uint64_t arming_ = 0;
    std::optional<runtime::TimePoint> armedFor_;
    std::shared_ptr<boost::asio::cancellation_signal> wait_;
};

} // namespace nuvlo::net
