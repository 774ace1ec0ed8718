#include "Services/Auth/CredentialVault.h"

#include "Platform/JSON/Coding.h"
#include "Platform/Keychain.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

namespace {

platform::Keychain& keychain() { return *platform::environment().keychain; }

} // namespace

CredentialVault& CredentialVault::shared()
{
    static CredentialVault vault(
        std::string(defaultVaultKey), [](const std::string& key) { return keychain().read(key); },
        [](const std::string& key, const std::string& value) { keychain().write(key, value); },
        [](const std::string& key) { return keychain().exists(key); });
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
        return cached;
    }
    if (itemExists(vaultKey))
        return std::nullopt;
    cached = Contents{};
    return cached;
}

void CredentialVault::save(Contents contents)
{
    contents.version = 2;
    writeItem(vaultKey, json::encodeJSON(contents));
    cached = std::move(contents);
}

} // namespace nuvlo
