// The access and refresh tokens of the user's tool connections, one vault entry per connection.
// Tokens found in the older separate keychain items of a connection move into the vault on first
// use. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "Services/Auth/CredentialVault.h"

namespace nuvlo {

class MCPTokenStore {
public:
    using ReadItem = CredentialVault::ReadItem;
    using DeleteItem = std::function<void(const std::string& key)>;

    // The one store, over the shared vault and the installed keychain, made on first use.
    static MCPTokenStore& shared();

    MCPTokenStore(CredentialVault& vault, ReadItem readItem, DeleteItem deleteItem);

    // Whether the vault's copy in memory holds an entry for the connection, whatever its tokens;
    // never reads the keychain. The two answer the same test.
    bool hasCachedAccessToken(const std::string& connectionId) const;
    bool hasCachedRefreshToken(const std::string& connectionId) const;
    // None when there is no entry (nor older items) or the keychain cannot be read.
    std::optional<CredentialVault::ConnectionEntry> entry(const std::string& connectionId);
    // Without a refresh token the stored one stays, or is removed when `replacingRefreshToken`.
    // Throws CredentialVaultError when the vault cannot be read, and the encoding or keychain
    // error of a failed save, which changes nothing.
    void store(const std::string& connectionId, const std::string& accessToken,
               const std::optional<std::string>& refreshToken, bool replacingRefreshToken);
    // Removes the connection's entry; a failure is logged here.
    void delete_(const std::string& connectionId);

private:
    std::optional<CredentialVault::ConnectionEntry> migrateLegacyItems(const std::string& connectionId);
    void deleteLegacyItems(const std::string& connectionId);

    CredentialVault& vault_;
    ReadItem readItem_;
    DeleteItem deleteItem_;
};

} // namespace nuvlo
