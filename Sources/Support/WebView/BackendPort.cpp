#include "Support/WebView/BackendPort.h"

#include "Services/APIClient/APIClient.h"

namespace nuvlo {

BackendPort BackendPort::current()
{
    auto& client = APIClient::shared();
    const auto port = client.currentPort();
    // The client's default port is a guess, never a port the backend announced.
    return {port, port != APIClient::defaultPort};
}

} // namespace nuvlo
