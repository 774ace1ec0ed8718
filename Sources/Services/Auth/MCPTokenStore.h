// The access and refresh tokens of the user's tool connections, one vault entry per connection.
// Tokens found in the older separate keychain items of a connection move into the vault on first
// use; while the vault cannot be read, such items hold them instead. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "Services/Auth/CredentialVault.h"

namespace nuvlo {

class MCPTokenStore {
public:
    using ReadItem = CredentialVault::ReadItem;
    using WriteItem = CredentialVault::WriteItem;
    using DeleteItem = std::function<void(const std::string& key)>;

    // The one store, over the shared vault and the installed keychain, made on first use.
    static MCPTokenStore& shared();

    MCPTokenStore(CredentialVault& vault, ReadItem readItem, WriteItem writeItem, DeleteItem deleteItem);

    // Whether the vault's copy in memory holds an entry for the connection, whatever its tokens;
    // never reads the keychain. The two answer the same test.
    bool hasCachedAccessToken(const std::string& connectionId) const;
    bool hasCachedRefreshToken(const std::string& connectionId) const;
    // None when the vault holds no entry and there are no older items; while the vault cannot be
    // read, always an entry, of what the older items hold.
    std::optional<CredentialVault::ConnectionEntry> entry(const std::string& connectionId);
    // Without a refresh token the stored one stays, or is removed when `replacingRefreshToken`.
    // While the vault cannot be read the tokens go to the older items. Throws the encoding or
    // keychain error of a failed save, which changes nothing.
    void store(const std::string& connectionId, const std::string& accessToken,
               const std::optional<std::string>& refreshToken, bool replacingRefreshToken);
    // Removes the connection's entry and older items; a failure is logged here, and an entry an
    // unreadable vault kept is removed at its next load.
    void delete_(const std::string& connectionId);

private:
    std::optional<CredentialVault::ConnectionEntry> migrateLegacyItems(const std::string& connectionId);
    void deleteLegacyItems(const std::string& connectionId);

    CredentialVault& vault_;
    ReadItem readItem_;
    WriteItem writeItem_;
    DeleteItem deleteItem_;
};

} // namespace nuvlo
