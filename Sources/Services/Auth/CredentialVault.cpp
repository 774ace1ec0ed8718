#include "Services/Auth/CredentialVault.h"

#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"
#include "Services/Auth/LoginKeychainItems.h"

namespace nuvlo {

namespace {

void logVaultEntry(platform::LogLevel level, std::string_view message)
{
    platform::SystemLogger(platform::environment().systemLog, "com.nuvlo.client", "CredentialVault").write(level, message);
}

} // namespace

CredentialVault& CredentialVault::shared()
{
    static CredentialVault vault(LoginKeychainItems::namespaced(std::string(defaultVaultKey)), &LoginKeychainItems::read,
                                 &LoginKeychainItems::write, &LoginKeychainItems::exists);
    return vault;
}

CredentialVault::CredentialVault(std::string key, ReadItem read, WriteItem write, ItemExists exists)
    : vaultKey(std::move(key))
    , readItem(std::move(read))
    , writeItem(std::move(write))
    , itemExists(std::move(exists))
{
}

std::optional<CredentialVault::Contents> CredentialVault::load()
{
    if (cached)
        return cached;
    if (const auto text = readItem(vaultKey)) {
        try {
            cached = json::decodeJSON<Contents>(*text);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        redoPendingRemovals();
        return cached;
    }
    if (itemExists(vaultKey))
        return std::nullopt;
    accountRemovalPending_ = false;
    connectionRemovalsPending_.clear();
    cached = Contents{};
    return cached;
}

void CredentialVault::save(Contents contents)
{
    contents.version = 2;
    writeItem(vaultKey, json::encodeJSON(contents));
    cached = std::move(contents);
}

void CredentialVault::removeAccountWhenLoadable() { accountRemovalPending_ = true; }

void CredentialVault::removeConnectionWhenLoadable(const std::string& connectionId)
{
    connectionRemovalsPending_.insert(connectionId);
}

void CredentialVault::redoPendingRemovals()
{
    if (!accountRemovalPending_ && connectionRemovalsPending_.empty())
        return;
    auto contents = *cached;
    if (accountRemovalPending_)
        contents.account.reset();
    for (const auto& connectionId : connectionRemovalsPending_)
        contents.connections.erase(connectionId);
    const auto removed = std::to_string(connectionRemovalsPending_.size());
    const bool account = accountRemovalPending_;
    accountRemovalPending_ = false;
    connectionRemovalsPending_.clear();
    try {
        save(std::move(contents));
    } catch (const std::exception& error) {
        logVaultEntry(platform::LogLevel::error,
                      std::string("Could not redo the removals the unreadable vault missed: ") + error.what());
        return;
    }
    logVaultEntry(platform::LogLevel::notice, std::string("Redid the removals the unreadable vault missed (account: ")
                                                  + (account ? "yes" : "no") + ", connections: " + removed + ")");
}

} // namespace nuvlo
