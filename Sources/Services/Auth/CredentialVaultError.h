// The vault item exists but could not be read or decoded, so no change can be saved.
#pragma once

#include <stdexcept>

namespace nuvlo {

class CredentialVaultError : public std::runtime_error {
public:
    enum class Kind { unreadable };

    static CredentialVaultError unreadable() { return CredentialVaultError(Kind::unreadable); }
    Kind kind() const { return kind_; }

private:
    explicit CredentialVaultError(Kind kind)
        : std::runtime_error("Nuvlo could not open its Keychain vault. Quit and reopen Nuvlo, and choose Always Allow "
                             "when macOS asks to use the Keychain.")
        , kind_(kind)
    {
    }

    Kind kind_;
};

} // namespace nuvlo
