// Stops one exchange's I/O from outside: a time-out on the clock or the caller's cancellation
// closes the current connection (and a pending name resolution), and the I/O then fails with that
// reason instead of its own error. Its time-outs are kept by a watch it may share with other
// exchanges. Used on the network thread only, and last released there.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <boost/intrusive/list_hook.hpp>

#include "Platform/Network/NetworkError.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::net {

// Between reads: the longest gap in which no byte moves. Whole exchange: from start() to the end.
// Zero means none.
struct TimeOuts {
    runtime::Duration betweenReads{};
    runtime::Duration exchange{};
};

class TimeOutWatch;

class ExchangeInterrupter : public std::enable_shared_from_this<ExchangeInterrupter> {
public:
    explicit ExchangeInterrupter(std::shared_ptr<TimeOutWatch> watch);
    ~ExchangeInterrupter();

    // What interrupt() closes; replaced for every connection (a redirect hop makes a new one).
    void attach(std::function<void()> closeConnection);
    // Also run by interrupt() until replaced or cleared: gives up a pending name resolution.
    void whileResolving(std::function<void()> abandon);
    void interrupt(NetworkFailure reason);
    std::optional<NetworkFailure> reason() const { return reason_; }

    // Both time-outs count from now; starting again replaces them.
    void start(TimeOuts timeOuts);
    // Bytes moved: the between-reads gap starts again. Cheap: the watch looks again when it falls due.
    void progress();
    // While paused the between-reads gap does not count; resuming starts it again.
    void pause();
    void resume();
    // No time-out any more; the watch forgets it.
    void stop();

    // Throws the interruption's error if there was one, else the error of `ec` if any.
    void check(const boost::system::error_code& ec) const;

private:
    friend class TimeOutWatch;
    using WatchHook = boost::intrusive::list_member_hook<>;

    // The earliest time a time-out falls due; none while none counts.
    std::optional<runtime::TimePoint> nextDue() const;

    std::shared_ptr<TimeOutWatch> watch_;
    runtime::Clock& clock_;
    WatchHook watchHook_;
    std::function<void()> close_;
    std::function<void()> abandon_;
    std::optional<NetworkFailure> reason_;

    TimeOuts timeOuts_;
    bool paused_ = false;
    runtime::TimePoint lastProgress_{};
    runtime::TimePoint exchangeDeadline_{};
};

} // namespace nuvlo::net
