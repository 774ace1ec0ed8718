// Work that starts at launch and needs the backend waits here: while the client does not count
// the backend as available it probes again, once a second, with no limit on the passes.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

// True once the backend is available; false when the task is cancelled or the backend is being
// shut down first.
boost::asio::awaitable<bool> waitForBackend(APIClient& api);

// Whether launch work should give up now: its task is cancelled or the backend is shutting down.
boost::asio::awaitable<bool> launchWorkShouldStop();

} // namespace nuvlo
