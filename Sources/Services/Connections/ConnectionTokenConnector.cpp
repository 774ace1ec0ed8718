#include "Services/Connections/ConnectionTokenConnector.h"

#include <exception>

#include <boost/algorithm/string/replace.hpp>

#include "Platform/Network/HeaderFieldRule.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/Connections/ToolConnectionsAPI.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

ConnectionTokenConnector::Operations ConnectionTokenConnector::Operations::over(APIClient& client, MCPTokenStore& tokens)
{
    Operations operations;
    operations.registerConnection = [&client](std::string serverUrl, std::string friendlyName,
                                              std::optional<std::string> description) {
        return registerManualTokenMCPConnection(client, std::move(serverUrl), std::move(friendlyName), std::move(description));
    };
    operations.storeToken = [&tokens](const std::string& connectionId, const std::string& token) {
        tokens.store(connectionId, token, std::nullopt, false);
    };
    operations.verify = [&client](std::string connectionId) { return refreshMCPTools(client, std::move(connectionId)); };
    operations.removeConnection = [&client](std::string connectionId) {
        return deleteMCPConnection(client, std::move(connectionId));
    };
    operations.deleteToken = [&tokens](const std::string& connectionId) { tokens.delete_(connectionId); };
    return operations;
}

ConnectionTokenConnector::Operations ConnectionTokenConnector::Operations::live(APIClient* client)
{
    return over(client ? *client : APIClient::shared(), MCPTokenStore::shared());
}

std::string ConnectionTokenConnector::cleanedToken(const std::string& token)
{
    const auto trimmed = trimmingWhiteSpace(token);
    // Its header could not carry it: no token at all.
    if (!net::isHeaderValue(trimmed))
        return "";
    const auto startsWithBearer = trimmed.size() >= 6 && lowercased(trimmed.substr(0, 6)) == "bearer";
    if (!startsWithBearer)
        return std::string(trimmed);
    const auto rest = trimmed.substr(6);
    if (rest.empty())
        return "";
    const auto restTrimmed = trimmingWhiteSpace(rest);
    // A token that merely begins with the word stays whole.
    return std::string(restTrimmed.data() != rest.data() ? restTrimmed : trimmed);
}

std::string ConnectionTokenConnector::masked(std::string text, const std::string& token)
{
    if (token.empty())
        return text;
    boost::algorithm::replace_all(text, token, "[token]");
    // Counted in characters, so a prefix is as long in any script and never ends inside one.
    for (const std::size_t length : {24u, 16u, 12u, 8u})
        if (const auto prefix = scalarPrefix(token, length); prefix.size() < token.size())
            boost::algorithm::replace_all(text, prefix, "[token]");
    return text;
}

boost::asio::awaitable<ConnectionTokenConnector::Outcome> ConnectionTokenConnector::connect(
    std::string serverUrl, std::string friendlyName, std::optional<std::string> description, std::string token) const
{
    const auto cleaned = cleanedToken(token);
    if (cleaned.empty())
        co_return Failed{"Enter the token first."};

    std::optional<MCPConnection> registered;
    std::exception_ptr failure;
    try {
        auto name = friendlyName;
        auto about = description;
        auto registering = operations.registerConnection(std::move(serverUrl), std::move(name), std::move(about));
        registered = co_await std::move(registering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!registered)
        co_return Failed{"Could not add " + friendlyName + ": " + masked(runtime::describeFailure(failure, "Unknown error"), cleaned)};
    const auto connectionId = registered->id;

    std::string failurePrefix;
    std::optional<MCPConnection> verified;
    try {
        operations.storeToken(connectionId, cleaned);
        try {
            auto id = connectionId;
            auto verifying = operations.verify(std::move(id));
            verified = co_await std::move(verifying);
        } catch (...) {
            failurePrefix = friendlyName + " did not accept the token: ";
            throw;
        }
    } catch (...) {
        failure = std::current_exception();
        if (failurePrefix.empty())
            failurePrefix = "Could not save the token to your Keychain: ";
    }
    if (verified)
        co_return Connected{verified->id, static_cast<std::int64_t>(verified->tools.size()), friendlyName, description};

    try {
        auto id = connectionId;
        auto removing = operations.removeConnection(std::move(id));
        co_await std::move(removing);
    } catch (...) {
        // The token is deleted all the same, and the step's own failure is what the user reads.
    }
    operations.deleteToken(connectionId);
    co_return Failed{failurePrefix + masked(runtime::describeFailure(failure, "Unknown error"), cleaned)};
}

} // namespace nuvlo
