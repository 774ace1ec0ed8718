// The signed-in account's token pair, read once per process and then answered from memory. The
// pair is kept under the account key; two older plain token items move there on the first load.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Services/Auth/StoredAccountCredentials.h"

namespace nuvlo {

class AccountCredentialStore {
public:
    using ReadItem = std::function<std::optional<std::string>(const std::string& key)>;
    using WriteItem = std::function<void(const std::string& key, const std::string& value)>;
    // False when the item stayed where it was.
    using DeleteItem = std::function<bool(const std::string& key)>;

    enum class ClearOutcome { cleared, accountKeptInVault };

    static constexpr const char* defaultAccountKey = "com.nuvlo.account";
    static constexpr const char* defaultLegacyAccessTokenKey = "com.nuvlo.accessToken";
    static constexpr const char* defaultLegacyRefreshTokenKey = "com.nuvlo.refreshToken";

    // The keys are the stored ones (namespaced by the caller).
    AccountCredentialStore(std::string accountKey, std::string legacyAccessTokenKey, std::string legacyRefreshTokenKey,
                           ReadItem readItem, WriteItem writeItem, DeleteItem deleteItem);

    // The stored pair, read on first use; none when the user is not signed in.
    std::optional<StoredAccountCredentials> load();
    // Throws the vault's or the keychain's error and then keeps the earlier pair.
    void persist(const StoredAccountCredentials& credentials);
    // Forgets the pair everywhere it can; says when the vault kept the account.
    ClearOutcome clear();

    const std::string accountKey;
    const std::string legacyAccessTokenKey;
    const std::string legacyRefreshTokenKey;
    const ReadItem readItem;
    const WriteItem writeItem;
    const DeleteItem deleteItem;

private:
    std::optional<StoredAccountCredentials> migrateLegacyItems();

    bool didLoad_ = false;
    std::optional<StoredAccountCredentials> cached_;
};

} // namespace nuvlo
