// One classification of cancellation for every task scope and caller: a cancelled wait or
// exchange is reported as cancellation, never as a failure.
#pragma once

#include <exception>

#include <boost/asio/awaitable.hpp>

namespace nuvlo::runtime {

// An error type some of whose instances stand for a cancellation (a network error of kind
// cancelled, say) derives from this, so that code below it can tell without knowing the type.
class CancellationClassified {
public:
    virtual bool isCancellation() const noexcept = 0;

protected:
    ~CancellationClassified() = default;
};

// True for Asio's operation_aborted, std::errc::operation_canceled and every
// CancellationClassified error that says it is one.
bool isCancellation(const std::exception_ptr& failure);

// True once the task awaiting it has been asked to stop (any cancellation type).
boost::asio::awaitable<bool> thisTaskCancelled();

} // namespace nuvlo::runtime
