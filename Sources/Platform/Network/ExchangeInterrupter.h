// Stops one exchange's I/O from outside: a time-out on the clock or the caller's cancellation
// closes the current connection (and a pending name resolution), and the I/O then fails with that
// reason instead of its own error. Used on the network thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>

#include "Platform/Network/NetworkError.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::net {

// Between reads: the longest gap in which no byte moves. Whole exchange: from start() to the end.
// Zero means none.
struct TimeOuts {
    runtime::Duration betweenReads{};
    runtime::Duration exchange{};
};

class ExchangeInterrupter : public std::enable_shared_from_this<ExchangeInterrupter> {
public:
    ExchangeInterrupter(std::shared_ptr<runtime::Clock> clock, boost::asio::any_io_executor executor);
    ~ExchangeInterrupter();

    // What interrupt() closes; replaced for every connection (a redirect hop makes a new one).
    void attach(std::function<void()> closeConnection);
    // Also run by interrupt() until replaced or cleared: gives up a pending name resolution.
    void whileResolving(std::function<void()> abandon);
    void interrupt(NetworkFailure reason);
    std::optional<NetworkFailure> reason() const { return reason_; }

    // Both time-outs count from now; starting again replaces them.
    void start(TimeOuts timeOuts);
    // Bytes moved: the between-reads gap starts again. Cheap: the clock wait is re-armed lazily.
    void progress();
    // While paused the between-reads gap does not count; resuming starts it again.
    void pause();
    void resume();
    // No time-out any more. A wait that already fell due does nothing when it runs.
    void stop();

    // Throws the interruption's error if there was one, else the error of `ec` if any.
    void check(const boost::system::error_code& ec) const;

private:
    std::optional<runtime::TimePoint> nextDue() const;
    void schedule();
    void fallDue(std::uint64_t arming);
    void cancelWait();

    std::shared_ptr<runtime::Clock> clock_;
    boost::asio::any_io_executor executor_;
    std::function<void()> close_;
    std::function<void()> abandon_;
    std::optional<NetworkFailure> reason_;

    TimeOuts timeOuts_;
    bool paused_ = false;
    runtime::TimePoint lastProgress_{};
    runtime::TimePoint exchangeDeadline_{};
    // The one clock wait; only the arming that is current acts when it falls due.
    std::uint64_t arming_ = 0;
    std::optional<runtime::TimePoint> waitingUntil_;
    std::shared_ptr<boost::asio::cancellation_signal> wait_;
};

} // namespace nuvlo::net
