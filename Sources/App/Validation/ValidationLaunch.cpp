#include "App/Validation/ValidationLaunch.h"

#include <boost/asio/this_coro.hpp>

#include "App/Validation/ValidationProbe.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

void ValidationLaunch::configureValidationLaunch(APIClient& api)
{
    tasks_.spawn("validation probe", [](APIClient& api) -> boost::asio::awaitable<void> {
        co_await api.updatePortAndCheckStatus();
        // A launch cut short found nothing out, and its client may be gone: the probe stays unwritten.
        const auto state = co_await boost::asio::this_coro::cancellation_state;
        if (state.cancelled() != boost::asio::cancellation_type::none)
            co_return;
        ValidationProbe::publishValidationProbe(api.isBackendAvailable());
    }(api));
}

} // namespace nuvlo
