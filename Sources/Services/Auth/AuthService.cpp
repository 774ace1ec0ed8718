#include "Services/Auth/AuthService.h"

#include "Services/Auth/LoginKeychainItems.h"

namespace nuvlo {

AuthService& AuthService::shared()
{
    static AuthService service;
    return service;
}

// The separate items are the login keychain's; the pair itself lives in the vault.
AuthService::AuthService()
    : vaultAccountItems_(CredentialVault::shared(), LoginKeychainItems::namespaced(AccountCredentialStore::defaultAccountKey),
                         &LoginKeychainItems::read, &LoginKeychainItems::write, &LoginKeychainItems::delete_)
    , credentialStore_(
          LoginKeychainItems::namespaced(AccountCredentialStore::defaultAccountKey),
          LoginKeychainItems::namespaced(AccountCredentialStore::defaultLegacyAccessTokenKey),
          LoginKeychainItems::namespaced(AccountCredentialStore::defaultLegacyRefreshTokenKey),
          [this](const std::string& key) { return vaultAccountItems_.read(key); },
          [this](const std::string& key, const std::string& value) { vaultAccountItems_.write(key, value); },
          [this](const std::string& key) { return vaultAccountItems_.delete_(key); })
{
}

} // namespace nuvlo
