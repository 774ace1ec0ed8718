#include "App/Launch/BackendReadyWait.h"

#include <chrono>

#include <boost/asio/this_coro.hpp>

#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

boost::asio::awaitable<bool> launchWorkShouldStop()
{
    auto state = co_await boost::asio::this_coro::cancellation_state;
    co_return state.cancelled() != boost::asio::cancellation_type::none || APIClient::isBackendShuttingDown();
}

boost::asio::awaitable<bool> waitForBackend(APIClient& api)
{
    for (;;) {
        const bool stop = co_await launchWorkShouldStop();
        if (stop)
            co_return false;
        if (api.isBackendAvailable())
            co_return true;
        co_await api.updatePortAndCheckStatus();
        if (api.isBackendAvailable())
            co_return true;
        // A cancelled wait counts as elapsed; the next pass sees the cancellation.
        const bool elapsed = co_await runtime::sleepFor(std::chrono::seconds(1));
        (void)elapsed;
    }
}

} // namespace nuvlo
