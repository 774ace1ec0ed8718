// A task started on its executor's next turn rather than at once.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo::runtime {

// Runs `task` once its executor has run what was already queued: a task spawned from inside a
// callback starts after that callback has returned, as work posted to the main queue would.
boost::asio::awaitable<void> startedLater(boost::asio::awaitable<void> task);

} // namespace nuvlo::runtime
