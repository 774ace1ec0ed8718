#include "Services/Auth/LoginKeychainItems.h"

#include "Platform/Keychain.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"
#include "Services/Auth/MCPTokenStoreError.h"
#include "Support/RunProfileValues.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using platform::KeychainStore;
namespace status = platform::keychain_status;

constexpr auto itemAccessibility = platform::KeychainAccessibility::whenUnlockedThisDeviceOnly;

platform::Keychain& installedKeychain() { return *platform::environment().keychain; }

void logItemError(const std::string& message)
{
    platform::SystemLogger(platform::environment().systemLog, "com.nuvlo.client", "MCPTokenStore").error(message);
}

} // namespace

std::optional<std::string> LoginKeychainItems::textOf(const platform::KeychainReadResult& result)
{
    if (result.status != status::success || !result.data || !isValidUTF8(*result.data))
        return std::nullopt;
    return result.data;
}

platform::KeychainReadResult LoginKeychainItems::readLoginItem(const std::string& key)
{
    return installedKeychain().copyData(KeychainStore::login, key);
}

std::optional<std::string> LoginKeychainItems::protectedItemText(const std::string& key)
{
    return textOf(installedKeychain().copyData(KeychainStore::dataProtection, key));
}

std::int32_t LoginKeychainItems::writeItem(const std::string& key, const std::string& value)
{
    auto& keychain = installedKeychain();
    // In place, so a failed write never leaves the key without its earlier value.
    auto result = keychain.update(KeychainStore::login, key, value, itemAccessibility);
    if (result == status::itemNotFound)
        result = keychain.add(KeychainStore::login, key, value, itemAccessibility);
    if (result == status::success)
        keychain.deleteItem(KeychainStore::dataProtection, key);
    return result;
}

std::optional<std::string> LoginKeychainItems::read(const std::string& key)
{
    const auto result = readLoginItem(key);
    if (result.status == status::itemNotFound)
        return migrateProtectedItem(key);
    auto text = textOf(result);
    if (!text)
        logItemError("Keychain read failed (status " + std::to_string(result.status) + ") for key " + key);
    return text;
}

std::optional<std::string> LoginKeychainItems::migrateProtectedItem(const std::string& key)
{
    auto text = protectedItemText(key);
    if (!text)
        return std::nullopt;
    try {
        write(key, *text);
    } catch (const MCPTokenStoreError&) {
        logItemError("Could not migrate the protected keychain item for key " + key);
    }
    return text;
}

void LoginKeychainItems::write(const std::string& key, const std::string& value)
{
    const auto result = writeItem(key, value);
    if (result != status::success) {
        logItemError("Keychain write failed (status " + std::to_string(result) + ") for key " + key);
        throw MCPTokenStoreError::keychainWriteFailed(result);
    }
}

void LoginKeychainItems::delete_(const std::string& key)
{
    installedKeychain().deleteItem(KeychainStore::login, key);
    installedKeychain().deleteItem(KeychainStore::dataProtection, key);
}

bool LoginKeychainItems::exists(const std::string& key)
{
    return installedKeychain().copyAttributes(KeychainStore::login, key) == status::success;
}

std::string LoginKeychainItems::namespaced(const std::string& key)
{
    return RunProfileValues::current().credentialNamespace.value_or("") + key;
}

} // namespace nuvlo
