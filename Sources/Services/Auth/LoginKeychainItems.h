// One text value per key, as a generic-password item of the login keychain that is readable when
// the device is unlocked, on this device only. An item found only in the data-protection keychain
// moves into the login keychain on its first read. Values are never logged; keys are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Keychain.h"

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

    // The steps of the operations without their texts, for an owner that says its own (the
    // account session): the login keychain's answer to a read; a data-protection item's text;
    // a write's status (updated in place or added, and then any data-protection copy dropped).
    static platform::KeychainReadResult readLoginItem(const std::string& key);
    static std::optional<std::string> protectedItemText(const std::string& key);
    static std::int32_t writeItem(const std::string& key, const std::string& value);
    // A successful read's data when it is UTF-8.
    static std::optional<std::string> textOf(const platform::KeychainReadResult& result);

private:
    static std::optional<std::string> migrateProtectedItem(const std::string& key);
};

} // namespace nuvlo
