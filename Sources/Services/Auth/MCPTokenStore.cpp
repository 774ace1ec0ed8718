#include "Services/Auth/MCPTokenStore.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"
#include "Services/Auth/CredentialVaultError.h"
#include "Services/Auth/LoginKeychainItems.h"

namespace nuvlo {

namespace {

std::string accessKey(const std::string& connectionId)
{
    return LoginKeychainItems::namespaced("com.nuvlo.mcpToken." + connectionId);
}

std::string refreshKey(const std::string& connectionId)
{
    return LoginKeychainItems::namespaced("com.nuvlo.mcpRefreshToken." + connectionId);
}

void logError(std::string_view message)
{
    platform::SystemLogger(platform::environment().systemLog, "com.nuvlo.client", "MCPTokenStore").error(message);
}

} // namespace

MCPTokenStore& MCPTokenStore::shared()
{
    static MCPTokenStore store(CredentialVault::shared(), &LoginKeychainItems::read, &LoginKeychainItems::write,
                               &LoginKeychainItems::delete_);
    return store;
}

MCPTokenStore::MCPTokenStore(CredentialVault& vault, ReadItem readItem, WriteItem writeItem, DeleteItem deleteItem)
    : vault_(vault)
    , readItem_(std::move(readItem))
    , writeItem_(std::move(writeItem))
    , deleteItem_(std::move(deleteItem))
{
}

bool MCPTokenStore::hasCachedAccessToken(const std::string& connectionId) const
{
    return vault_.cached && vault_.cached->connections.contains(connectionId);
}

bool MCPTokenStore::hasCachedRefreshToken(const std::string& connectionId) const
{
    return hasCachedAccessToken(connectionId);
}

std::optional<CredentialVault::ConnectionEntry> MCPTokenStore::entry(const std::string& connectionId)
{
    const auto contents = vault_.load();
    if (!contents)
        return CredentialVault::ConnectionEntry{readItem_(accessKey(connectionId)), readItem_(refreshKey(connectionId))};
    if (const auto found = contents->connections.find(connectionId); found != contents->connections.end())
        return found->second;
    return migrateLegacyItems(connectionId);
}

void MCPTokenStore::store(const std::string& connectionId, const std::string& accessToken,
                          const std::optional<std::string>& refreshToken, bool replacingRefreshToken)
{
    if (!vault_.load()) {
        writeItem_(accessKey(connectionId), accessToken);
        if (refreshToken)
            writeItem_(refreshKey(connectionId), *refreshToken);
        else if (replacingRefreshToken)
            deleteItem_(refreshKey(connectionId));
        return;
    }
    auto refresh = refreshToken;
    if (!refresh && !replacingRefreshToken)
        if (auto existing = entry(connectionId))
            refresh = existing->refresh;
    auto contents = vault_.load();
    if (!contents)
        throw CredentialVaultError::unreadable();
    contents->connections[connectionId] = {accessToken, refresh};
    vault_.save(std::move(*contents));
    deleteLegacyItems(connectionId);
}

void MCPTokenStore::delete_(const std::string& connectionId)
{
    auto contents = vault_.load();
    if (!contents) {
        vault_.removeConnectionWhenLoadable(connectionId);
    } else if (contents->connections.erase(connectionId) > 0) {
        try {
            vault_.save(std::move(*contents));
        } catch (const std::exception&) {
            logError("Could not remove a deleted connection's tokens from the vault");
        }
    }
    deleteLegacyItems(connectionId);
}

std::optional<CredentialVault::ConnectionEntry> MCPTokenStore::migrateLegacyItems(const std::string& connectionId)
{
    CredentialVault::ConnectionEntry found{readItem_(accessKey(connectionId)), readItem_(refreshKey(connectionId))};
    if (!found.access && !found.refresh)
        return std::nullopt;
    auto contents = vault_.load();
    try {
        if (!contents)
            throw CredentialVaultError::unreadable();
        contents->connections[connectionId] = found;
        vault_.save(*contents);
        deleteLegacyItems(connectionId);
    } catch (const std::exception&) {
        logError("Could not move connection tokens into the vault; keeping the earlier items");
        // Later calls of this process find the tokens without reading the older items again.
        if (vault_.cached)
            vault_.cached->connections[connectionId] = found;
    }
    return found;
}

void MCPTokenStore::deleteLegacyItems(const std::string& connectionId)
{
    deleteItem_(accessKey(connectionId));
    deleteItem_(refreshKey(connectionId));
}

} // namespace nuvlo
