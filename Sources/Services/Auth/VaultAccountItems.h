// Where the account's token pair lives: under the account key it is the vault's account, and an
// older separate item under that key moves into the vault when read; every other key passes
// through to the separate keychain items. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Services/Auth/CredentialVault.h"

namespace nuvlo {

class VaultAccountItems {
public:
    using ReadItem = CredentialVault::ReadItem;
    using WriteItem = CredentialVault::WriteItem;
    using DeleteItem = std::function<void(const std::string& key)>;

    VaultAccountItems(CredentialVault& vault, std::string accountKey, ReadItem readItem, WriteItem writeItem,
                      DeleteItem deleteItem);

    std::optional<std::string> read(const std::string& key);
    // Text under the account key that is no token pair is ignored. Throws CredentialVaultError
    // when the vault cannot be read, and the encoding or keychain error of a failed save.
    void write(const std::string& key, const std::string& value);
    // False when the account stayed in the vault (it could not be read, or the save failed); an
    // unreadable vault drops it at its next load.
    bool delete_(const std::string& key);

private:
    std::optional<std::string> readAccount();

    CredentialVault& vault_;
    std::string accountKey_;
    ReadItem readItem_;
    WriteItem writeItem_;
    DeleteItem deleteItem_;
};

} // namespace nuvlo
