// One text value per key, as a generic-password item of the login keychain that is readable when
// the device is unlocked, on this device only. An item found only in the data-protection keychain
// moves into the login keychain on its first read. Values are never logged; keys are.
#pragma once

#include <optional>
#include <string>

namespace nuvlo {

class LoginKeychainItems {
public:
    // None when there is no item, it cannot be read, or its data is not UTF-8.
    static std::optional<std::string> read(const std::string& key);
    // Replaces the value in place (or adds the item), then drops a data-protection copy; throws
    // MCPTokenStoreError and then leaves the earlier value where it was.
    static void write(const std::string& key, const std::string& value);
    static void delete_(const std::string& key);
    // Whether the login keychain holds the item, readable or not; its data is not read.
    static bool exists(const std::string& key);

    // The key as stored: in a validation session the session's credential namespace goes first.
    static std::string namespaced(const std::string& key);

private:
    static std::optional<std::string> migrateProtectedItem(const std::string& key);
};

} // namespace nuvlo
