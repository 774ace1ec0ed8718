#include "App/Validation/ValidationLaunch.h"

#include "App/Validation/ValidationProbe.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

void ValidationLaunch::configureValidationLaunch(APIClient& api)
{
    tasks_.spawn("validation probe", [](APIClient& api) -> boost::asio::awaitable<void> {
        co_await api.updatePortAndCheckStatus();
        ValidationProbe::publishValidationProbe(api.isBackendAvailable());
    }(api));
}

} // namespace nuvlo
