// Pasted tokens and the actions on one connection: add with a token, replace it, reconnect by the
// connection's own sign-in, remove, rename, check and set a tool's policy. A token goes only to the
// token store, cleaned as the token entry cleans it.
#include <exception>
#include <utility>

#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/Connections/ToolConnectionsAPI.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Services/Connections/ConnectionTokenConnector.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/LocalServerSecretKey.h"

namespace nuvlo {

namespace {

constexpr const char* blankBearerTokenText = "A bearer token is required.";

std::string actionFailureText(const std::exception_ptr& failure)
{
    return runtime::describeFailure(failure, "Unknown error");
}

} // namespace

boost::asio::awaitable<void> ConnectionsSettingsViewModel::registerManualTokenConnection(std::string serverUrl, std::string friendlyName,
                                                                                       std::optional<std::string> description,
                                                                                       std::string bearerToken)
{
    const auto change = connectionsOrder_.beginChange();
    publish([](State& state) {
        state.isAddingConnection = true;
        state.errorMessage.reset();
        state.statusMessage.reset();
    });
    // "Bearer abc\n" as pasted would reach the server's header line break and all.
    const auto token = ConnectionTokenConnector::cleanedToken(bearerToken);
    if (token.empty()) {
        publish([](State& state) {
            state.errorMessage = blankBearerTokenText;
            state.isAddingConnection = false;
        });
        co_return;
    }
    std::optional<MCPConnection> registered;
    std::exception_ptr failure;
    try {
        auto name = friendlyName;
        auto registering = registerManualTokenMCPConnection(client_, std::move(serverUrl), std::move(name), std::move(description));
        registered = co_await std::move(registering);
        tokens_.store(registered->id, token, std::nullopt, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A connection whose token could not be kept is no use: it goes again.
        if (registered) {
            auto removing = removeUnusableConnection(registered->id);
            co_await std::move(removing);
        }
        publish([&](State& state) {
            state.errorMessage = "Could not add " + friendlyName + ": " + actionFailureText(failure);
            state.isAddingConnection = false;
        });
        co_return;
    }
    setStatus("Added " + registered->friendlyName + ". Fetching tools...");
    replaceConnection(*registered);
    co_await refreshTools(std::move(*registered));
    setAddingConnection(false);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::removeUnusableConnection(std::string connectionId)
{
    try {
        co_await deleteMCPConnection(client_, std::move(connectionId));
    } catch (...) {
        // It shows up with the next load; the failure to add is what the user learns.
    }
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::replaceManualToken(MCPConnection connection, std::string bearerToken)
{
    setMessages(std::nullopt, std::nullopt);
    const auto token = ConnectionTokenConnector::cleanedToken(bearerToken);
    if (token.empty()) {
        setError(blankBearerTokenText);
        co_return;
    }
    std::exception_ptr failure;
    try {
        tokens_.store(connection.id, token, std::nullopt, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setError("Could not save the token for " + connection.friendlyName + ": " + actionFailureText(failure));
        co_return;
    }
    co_await refreshTools(std::move(connection));
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::reconnect(MCPConnection connection)
{
    const auto kind = connection.authKind.value_or("");
    if (kind != "oauth" && kind != "slack" && kind != "github_device") {
        setMessages(connection.friendlyName + " uses a pasted token. Replace the token to reconnect.", std::nullopt);
        co_return;
    }
    auto signingIn = kind == "oauth"   ? startConnectionFlow(connection.serverUrl, connection.friendlyName, std::nullopt, connection.id)
                     : kind == "slack" ? startSlackConnectionFlow(connection.serverUrl, connection.friendlyName, std::nullopt, connection.id)
                                       : startGitHubDeviceFlow(connection.serverUrl, connection.friendlyName, std::nullopt, connection.id);
    co_await std::move(signingIn);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::deleteConnection(MCPConnection connection)
{
    setMessages(std::nullopt, std::nullopt);
    std::exception_ptr failure;
    try {
        // Until the answer: the list load after it reads on its own turn.
        const auto change = connectionsOrder_.beginChange();
        auto id = connection.id;
        co_await deleteMCPConnection(client_, std::move(id));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setError("Failed to remove " + connection.friendlyName + ": " + actionFailureText(failure));
        co_return;
    }
    // Its token and secret values would otherwise outlive it in the vault.
    tokens_.delete_(connection.id);
    if (connection.localServer)
        for (const auto& name : LocalServerSecretKey::names(*connection.localServer))
            tokens_.delete_(LocalServerSecretKey::key(connection.id, name));
    setStatus("Removed " + connection.friendlyName + ".");
    co_await loadConnections();
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::updateConnectionMetadata(MCPConnection connection, std::string friendlyName,
                                                                                  std::optional<std::string> description)
{
    const auto change = connectionsOrder_.beginChange();
    publish([](State& state) { state.errorMessage.reset(); });
    std::exception_ptr failure;
    try {
        auto id = connection.id;
        auto updated = co_await updateMCPConnectionMetadata(client_, std::move(id), std::move(friendlyName), std::move(description));
        auto status = "Updated " + updated.friendlyName + ".";
        replaceConnection(std::move(updated));
        setStatus(std::move(status));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setError("Could not update " + connection.friendlyName + ": " + actionFailureText(failure));
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::checkConnectionStatus(MCPConnection connection)
{
    const auto change = connectionsOrder_.beginChange();
    publish([](State& state) { state.errorMessage.reset(); });
    std::exception_ptr failure;
    try {
        auto id = connection.id;
        auto checked = co_await checkMCPConnectionStatus(client_, std::move(id));
        auto status = checked.connection.friendlyName + ": " + checked.message
                      + (checked.refreshedCredentials ? " Credentials were refreshed." : "");
        replaceConnection(std::move(checked.connection));
        setStatus(std::move(status));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setError("Could not check " + connection.friendlyName + ": " + actionFailureText(failure));
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::updatePolicy(MCPConnection connection, std::string toolName, std::string newPolicy)
{
    const auto change = connectionsOrder_.beginChange();
    publish([](State& state) { state.errorMessage.reset(); });
    std::exception_ptr failure;
    try {
        auto id = connection.id;
        std::vector<MCPToolPolicyUpdate> policies{{toolName, std::move(newPolicy)}};
        auto updated = co_await updateMCPToolPolicies(client_, std::move(id), std::move(policies));
        replaceConnection(std::move(updated));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setError("Could not update " + toolName + " policy: " + actionFailureText(failure));
}

} // namespace nuvlo
