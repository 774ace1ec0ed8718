#include "Services/Auth/AccountCredentialStore.h"

namespace nuvlo {

AccountCredentialStore::AccountCredentialStore(Reader read)
    : read_(std::move(read))
{
}

std::optional<StoredAccountCredentials> AccountCredentialStore::load()
{
    if (!loaded_) {
        loaded_ = true;
        if (read_)
            cached_ = read_();
    }
    return cached_;
}

void AccountCredentialStore::save(StoredAccountCredentials credentials)
{
    loaded_ = true;
    cached_ = std::move(credentials);
}

void AccountCredentialStore::clear()
{
    loaded_ = true;
    cached_.reset();
}

} // namespace nuvlo
