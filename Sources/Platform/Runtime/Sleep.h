// Waiting on the injectable clock from coroutines and completion-token style code.
#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::runtime {

template <typename CompletionToken>
auto asyncWaitUntil(Clock& clock, TimePoint deadline, CompletionToken&& token)
{
    return boost::asio::async_initiate<CompletionToken, void(boost::system::error_code)>(
        [&clock, deadline](auto handler) {
            boost::asio::any_io_executor executor =
                boost::asio::get_associated_executor(handler, Runtime::current().mainExecutor());
            clock.asyncWaitUntil(deadline, std::move(executor), WaitHandler(std::move(handler)));
        },
        token);
}

// Sleeps on the current runtime's clock. True when the time elapsed, false when the sleep
// was cancelled; a cancelled task still sees its cancellation at its next wait.
boost::asio::awaitable<bool> sleepFor(Duration duration);
boost::asio::awaitable<bool> sleepUntil(TimePoint deadline);

} // namespace nuvlo::runtime
