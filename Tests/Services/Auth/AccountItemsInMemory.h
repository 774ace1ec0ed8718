// The account's keychain items held in memory for a test's session: a stored pair to start from,
// and writes or account deletes that fail on demand.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "Platform/JSON/Coding.h"
#include "Services/Auth/AuthService.h"
#include "Services/Auth/LoginKeychainItems.h"
#include "Services/Auth/MCPTokenStoreError.h"

namespace nuvlo::testing {

struct AccountItemsInMemory {
    static std::string key(const char* name) { return LoginKeychainItems::namespaced(name); }
    static std::string accountKey() { return key(AccountCredentialStore::defaultAccountKey); }

    // Starts over with only `pair` stored.
    void store(const std::optional<StoredAccountCredentials>& pair)
    {
        items.clear();
        if (pair)
            items[accountKey()] = json::encodeJSON(*pair);
    }

    // The session's items are these; they must outlive the session.
    void configure(AuthService::Configuration& configuration)
    {
        configuration.readItem = [this](const std::string& key) -> std::optional<std::string> {
            const auto found = items.find(key);
            return found == items.end() ? std::nullopt : std::optional(found->second);
        };
        configuration.writeItem = [this](const std::string& key, const std::string& value) {
            if (failWrites)
                throw MCPTokenStoreError::keychainWriteFailed(-25308);
            items[key] = value;
        };
        configuration.deleteItem = [this](const std::string& key) {
            if (keepAccount && key == accountKey())
                return false;
            items.erase(key);
            return true;
        };
    }

    std::map<std::string, std::string> items;
    bool failWrites = false;
    bool keepAccount = false;
};

} // namespace nuvlo::testing
