// The account session's own operations on single login-keychain items: its older token items, and
// an older item under the account key. The login keychain items' steps, with the session's texts
// and error. Keys are logged, values never. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nuvlo::platform {
class SystemLog;
}

namespace nuvlo {

class AccountKeychainItems {
public:
    // Entries go to `log`, the platform's when none.
    explicit AccountKeychainItems(std::shared_ptr<platform::SystemLog> log = {});

    // Fails with AuthError's "Failed to save to keychain" once logged; the earlier value stays.
    void saveToKeychain(const std::string& key, const std::string& value) const;
    // None when there is no item or it cannot be read; an item found only in the data-protection
    // keychain moves into the login keychain.
    std::optional<std::string> getFromKeychain(const std::string& key) const;
    void deleteFromKeychain(const std::string& key) const;
    // The data-protection item's value, rewritten to the login keychain; returned even when that fails.
    std::optional<std::string> migrateUserPresenceProtectedKeychainItem(const std::string& key) const;

private:
    void logError(std::string_view message) const;

    std::shared_ptr<platform::SystemLog> log_;
};

} // namespace nuvlo
