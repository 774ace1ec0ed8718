// A connection's own icon: set from an address or a chosen image, or removed again.
#include <exception>

#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/Connections/ToolConnectionsAPI.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"

namespace nuvlo {

boost::asio::awaitable<void> ConnectionsSettingsViewModel::setConnectionIcon(MCPConnection connection, std::string source)
{
    const auto change = connectionsOrder_.beginChange();
    setMessages(std::nullopt, std::nullopt);
    std::exception_ptr failure;
    try {
        auto id = connection.id;
        auto updated = co_await setMCPConnectionIcon(client_, std::move(id), std::move(source));
        auto status = "Updated the icon for " + updated.friendlyName + ".";
        replaceConnection(std::move(updated));
        setStatus(std::move(status));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setError("Could not set the icon for " + connection.friendlyName + ": " + runtime::describeFailure(failure, "Unknown error"));
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::clearConnectionIcon(MCPConnection connection)
{
    const auto change = connectionsOrder_.beginChange();
    setMessages(std::nullopt, std::nullopt);
    std::exception_ptr failure;
    try {
        auto id = connection.id;
        auto updated = co_await clearMCPConnectionIcon(client_, std::move(id));
        auto status = "Removed the icon for " + updated.friendlyName + ".";
        replaceConnection(std::move(updated));
        setStatus(std::move(status));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setError("Could not remove the icon for " + connection.friendlyName + ": " +
                 runtime::describeFailure(failure, "Unknown error"));
}

} // namespace nuvlo
