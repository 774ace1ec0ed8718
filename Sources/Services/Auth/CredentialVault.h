// Every secret the program keeps for itself, in one keychain item holding a small JSON document
// (camelCase keys): the account's tokens, each tool connection's tokens and the model-provider
// keys. The item is read once per process; each save rewrites the whole document and then the
// copy in memory. A vault that cannot be read is never overwritten. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Platform/JSON/Fields.h"
#include "Services/Auth/StoredAccountCredentials.h"

namespace nuvlo {

class CredentialVault {
public:
    struct ConnectionEntry {
        std::optional<std::string> access;
        std::optional<std::string> refresh;

        bool operator==(const ConnectionEntry&) const = default;

        static constexpr auto fields()
        {
            return json::fields(json::optional("access", &ConnectionEntry::access),
                                json::optional("refresh", &ConnectionEntry::refresh));
        }
    };

    // Version 2 is what every save writes; a document without one reads as version 1.
    struct Contents {
        std::int64_t version = 2;
        std::optional<StoredAccountCredentials> account;
        std::map<std::string, ConnectionEntry> connections;
        std::map<std::string, std::string> providerKeys;

        static constexpr auto fields()
        {
            return json::fields(json::defaulted("version", &Contents::version, std::int64_t(1)),
                                json::optional("account", &Contents::account),
                                json::defaulted("connections", &Contents::connections),
                                json::defaulted("providerKeys", &Contents::providerKeys));
        }
    };

    using ReadItem = std::function<std::optional<std::string>(const std::string& key)>;
    using WriteItem = std::function<void(const std::string& key, const std::string& value)>;
    using ItemExists = std::function<bool(const std::string& key)>;

    static constexpr std::string_view defaultVaultKey = "com.nuvlo.mcpTokenVault";

    // The one vault, over the login keychain's items (the key namespaced), made on first use.
    static CredentialVault& shared();

    CredentialVault(std::string vaultKey, ReadItem readItem, WriteItem writeItem, ItemExists itemExists);

    // The contents in memory, else read and decoded (and kept); the empty contents when there is no
    // item yet; none when the item exists but cannot be read or decoded.
    std::optional<Contents> load();
    // Writes `contents` as version 2 and, once the write succeeded, keeps them as the copy in memory.
    // Throws the encoding or keychain error; the copy in memory then stays as it was.
    void save(Contents contents);

    // A removal an unreadable vault could not take: redone, and logged, at its next successful load
    // in this process, so a signed-out account or a removed connection does not outlive it.
    void removeAccountWhenLoadable();
    void removeConnectionWhenLoadable(const std::string& connectionId);

    const std::string vaultKey;
    const ReadItem readItem;
    const WriteItem writeItem;
    const ItemExists itemExists;
    std::optional<Contents> cached;

private:
    void redoPendingRemovals();

    bool accountRemovalPending_ = false;
    std::set<std::string> connectionRemovalsPending_;
};

} // namespace nuvlo
