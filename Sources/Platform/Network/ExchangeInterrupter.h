// Stops one exchange's I/O from outside: a time-out on the clock or the caller's cancellation
// closes the current socket, and the I/O then fails with that reason instead of its own error.
// Used on the network thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>

#include "Platform/Network/NetworkError.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::net {

class ExchangeInterrupter : public std::enable_shared_from_this<ExchangeInterrupter> {
public:
    ~ExchangeInterrupter();

    // What interrupt() closes; replaced for every connection (a redirect hop makes a new one).
    void attach(std::function<void()> closeConnection);
    void interrupt(NetworkFailure reason);
    std::optional<NetworkFailure> reason() const { return reason_; }

    // One time-out at a time; arming again replaces the previous one.
    void armTimeOut(runtime::Clock& clock, runtime::TimePoint deadline, boost::asio::any_io_executor executor);
    void disarmTimeOut();

    // Throws the interruption's error if there was one, else the error of `ec` if any.
    void check(const boost::system::error_code& ec) const;

private:
    std::function<void()> close_;
    std::optional<NetworkFailure> reason_;
    std::shared_ptr<boost::asio::cancellation_signal> timer_;
};

} // namespace nuvlo::net
