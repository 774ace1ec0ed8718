#include "Services/Auth/VaultAccountItems.h"

#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"
#include "Services/Auth/CredentialVaultError.h"

namespace nuvlo {

namespace {

std::optional<StoredAccountCredentials> decodedPair(const std::string& text)
{
    try {
        return json::decodeJSON<StoredAccountCredentials>(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

VaultAccountItems::VaultAccountItems(CredentialVault& vault, std::string accountKey, ReadItem readItem,
                                     WriteItem writeItem, DeleteItem deleteItem)
    : vault_(vault)
    , accountKey_(std::move(accountKey))
    , readItem_(std::move(readItem))
    , writeItem_(std::move(writeItem))
    , deleteItem_(std::move(deleteItem))
{
}

std::optional<std::string> VaultAccountItems::read(const std::string& key)
{
    return key == accountKey_ ? readAccount() : readItem_(key);
}

std::optional<std::string> VaultAccountItems::readAccount()
{
    auto contents = vault_.load();
    if (contents && contents->account) {
        try {
            return json::encodeJSON(*contents->account);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    auto text = readItem_(accountKey_);
    if (!text)
        return std::nullopt;
    if (auto pair = decodedPair(*text); pair && contents) {
        contents->account = std::move(pair);
        try {
            vault_.save(std::move(*contents));
            deleteItem_(accountKey_);
        } catch (const std::exception&) {
            // The older item stays for the next launch.
        }
    }
    return text;
}

void VaultAccountItems::write(const std::string& key, const std::string& value)
{
    if (key != accountKey_) {
        writeItem_(key, value);
        return;
    }
    auto pair = decodedPair(value);
    if (!pair)
        return;
    auto contents = vault_.load();
    if (!contents)
        throw CredentialVaultError::unreadable();
    contents->account = std::move(pair);
    vault_.save(std::move(*contents));
    deleteItem_(accountKey_);
}

bool VaultAccountItems::delete_(const std::string& key)
{
    if (key != accountKey_) {
        deleteItem_(key);
        return true;
    }
    bool removed = false;
    if (auto contents = vault_.load()) {
        contents->account.reset();
        try {
            vault_.save(std::move(*contents));
            removed = true;
        } catch (const std::exception&) {
        }
    } else {
        vault_.removeAccountWhenLoadable();
    }
    if (!removed)
        platform::SystemLogger(platform::environment().systemLog, "com.nuvlo.client", "MCPTokenStore")
            .error("Could not remove the signed-out account from the vault");
    deleteItem_(accountKey_);
    return removed;
}

} // namespace nuvlo
