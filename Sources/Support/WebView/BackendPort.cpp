#include "Support/WebView/BackendPort.h"

#include "Services/APIClient/APIClient.h"

namespace nuvlo {

BackendPort BackendPort::current()
{
    const auto& client = APIClient::shared();
    return {client.currentPort(), client.trustedBackendPort().has_value()};
}

} // namespace nuvlo
