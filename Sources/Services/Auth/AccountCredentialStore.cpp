#include "Services/Auth/AccountCredentialStore.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

AccountCredentialStore::AccountCredentialStore(std::string account, std::string legacyAccess, std::string legacyRefresh,
                                               ReadItem read, WriteItem write, DeleteItem remove)
    : accountKey(std::move(account))
    , legacyAccessTokenKey(std::move(legacyAccess))
    , legacyRefreshTokenKey(std::move(legacyRefresh))
    , readItem(std::move(read))
    , writeItem(std::move(write))
    , deleteItem(std::move(remove))
{
}

std::optional<StoredAccountCredentials> AccountCredentialStore::load()
{
    if (didLoad_)
        return cached_;
    didLoad_ = true;
    if (const auto text = readItem(accountKey)) {
        try {
            cached_ = json::decodeJSON<StoredAccountCredentials>(*text);
            return cached_;
        } catch (const std::exception&) {
        }
    }
    cached_ = migrateLegacyItems();
    return cached_;
}

std::optional<StoredAccountCredentials> AccountCredentialStore::migrateLegacyItems()
{
    auto access = readItem(legacyAccessTokenKey);
    if (!access)
        return std::nullopt;
    auto refresh = readItem(legacyRefreshTokenKey);
    if (!refresh)
        return std::nullopt;
    StoredAccountCredentials pair{std::move(*access), std::move(*refresh)};
    try {
        persist(pair);
        deleteItem(legacyAccessTokenKey);
        deleteItem(legacyRefreshTokenKey);
    } catch (const std::exception&) {
        // The plain items stay, so the next launch tries the move again.
    }
    return pair;
}

void AccountCredentialStore::persist(const StoredAccountCredentials& credentials)
{
    writeItem(accountKey, json::encodeJSON(credentials));
    didLoad_ = true;
    cached_ = credentials;
}

AccountCredentialStore::ClearOutcome AccountCredentialStore::clear()
{
    const bool accountRemoved = deleteItem(accountKey);
    deleteItem(legacyAccessTokenKey);
    deleteItem(legacyRefreshTokenKey);
    didLoad_ = true;
    cached_.reset();
    return accountRemoved ? ClearOutcome::cleared : ClearOutcome::accountKeptInVault;
}

} // namespace nuvlo
