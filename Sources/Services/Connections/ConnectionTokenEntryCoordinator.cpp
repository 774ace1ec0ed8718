#include "Services/Connections/ConnectionTokenEntryCoordinator.h"

namespace nuvlo {

ConnectionTokenEntryCoordinator& ConnectionTokenEntryCoordinator::shared()
{
    static ConnectionTokenEntryCoordinator coordinator;
    return coordinator;
}

void ConnectionTokenEntryCoordinator::remember(ConnectionSecretRequest request, Send send)
{
    auto id = request.requestId;
    entries.try_emplace(std::move(id), Entry{std::move(request), std::move(send), false, std::nullopt});
}

} // namespace nuvlo
