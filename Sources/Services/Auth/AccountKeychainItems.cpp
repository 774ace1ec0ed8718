#include "Services/Auth/AccountKeychainItems.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"
#include "Services/Auth/AuthError.h"
#include "Services/Auth/LoginKeychainItems.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

AccountKeychainItems::AccountKeychainItems(std::shared_ptr<platform::SystemLog> log)
    : log_(std::move(log))
{
}

void AccountKeychainItems::logError(std::string_view message) const
{
    const auto log = log_ ? log_ : platform::environment().systemLog;
    platform::SystemLogger(log, "com.nuvlo.client", "AuthService").error(message);
}

void AccountKeychainItems::saveToKeychain(const std::string& key, const std::string& value) const
{
    const auto status = LoginKeychainItems::writeItem(key, value);
    if (status == platform::keychain_status::success)
        return;
    logError("Failed to save to keychain: " + std::to_string(status));
    DevLogger::shared().error("Keychain SecItemAdd failed (status=" + std::to_string(status) + ") for key=" + key,
                              "AuthService.saveToKeychain");
    throw AuthError::networkError("Failed to save to keychain");
}

std::optional<std::string> AccountKeychainItems::getFromKeychain(const std::string& key) const
{
    const auto result = LoginKeychainItems::readLoginItem(key);
    if (result.status == platform::keychain_status::itemNotFound)
        return migrateUserPresenceProtectedKeychainItem(key);
    auto text = LoginKeychainItems::textOf(result);
    if (!text)
        logError("Keychain read failed: " + std::to_string(result.status));
    return text;
}

void AccountKeychainItems::deleteFromKeychain(const std::string& key) const { LoginKeychainItems::delete_(key); }

std::optional<std::string> AccountKeychainItems::migrateUserPresenceProtectedKeychainItem(const std::string& key) const
{
    auto text = LoginKeychainItems::protectedItemText(key);
    if (!text)
        return std::nullopt;
    try {
        saveToKeychain(key, *text);
    } catch (const std::exception& error) {
        DevLogger::shared().warning("Could not migrate protected Keychain item for key=" + key + ": " + error.what(),
                                    "AuthService.migrateUserPresenceProtectedKeychainItem");
    }
    return text;
}

} // namespace nuvlo
