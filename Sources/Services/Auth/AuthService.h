// The account service, as far as others reach the account's credentials.
#pragma once

#include "Services/Auth/AccountCredentialStore.h"
#include "Services/Auth/VaultAccountItems.h"

namespace nuvlo {

class AuthService {
public:
    static AuthService& shared();

    AccountCredentialStore& credentialStore() { return credentialStore_; }

private:
    AuthService();

    VaultAccountItems vaultAccountItems_;
    AccountCredentialStore credentialStore_;
};

} // namespace nuvlo
