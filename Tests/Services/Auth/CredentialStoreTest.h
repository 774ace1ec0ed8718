// The login keychain's items over the headless keychain, a vault over them under its own key, and
// a check at the end that no secret a test names reached the system log.
#pragma once

#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Services/Auth/CredentialVault.h"
#include "Services/Auth/LoginKeychainItems.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/RunProfileValues.h"

namespace nuvlo::testing {

class CredentialStoreTest : public PlatformTest {
protected:
    ~CredentialStoreTest() override
    {
        for (const auto& secret : secrets)
            for (const auto& entry : platform.systemLog->entries())
                EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
        RunProfileValues::setCurrent({});
    }

    // A validation session's namespace in front of every key from now on.
    static void useNamespace(std::string name)
    {
        RunProfileValues values;
        values.isValidation = true;
        values.credentialNamespace = std::move(name);
        RunProfileValues::setCurrent(std::move(values));
    }

    // A vault as a new process would make it, over the same keychain.
    static CredentialVault freshVault(const std::string& key = "com.nuvlo.mcpTokenVault")
    {
        return {LoginKeychainItems::namespaced(key), &LoginKeychainItems::read, &LoginKeychainItems::write,
                &LoginKeychainItems::exists};
    }

    std::optional<boost::json::value> storedJSON(const std::string& key) const
    {
        const auto text = keychain().storedValue(key);
        return text ? std::optional(json::parse(*text)) : std::nullopt;
    }

    bool logged(std::string_view category, std::string_view text) const
    {
        for (const auto& entry : platform.systemLog->entries())
            if (entry.subsystem == "com.nuvlo.client" && entry.category == category
                && entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }

    platform::headless::HeadlessKeychain& keychain() const { return *platform.keychain; }

    // Values that must never reach the log.
    std::vector<std::string> secrets;
};

} // namespace nuvlo::testing
