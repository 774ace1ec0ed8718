// Generic password items of the user's keychains, each one value under a key (its account
// attribute), found by class and key alone. Every call answers the system's status.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace nuvlo::platform {

// A write the keychain refused, with its status.
class KeychainError : public std::runtime_error {
public:
    explicit KeychainError(std::int32_t status);
    std::int32_t status() const { return status_; }

private:
    std::int32_t status_;
};

namespace keychain_status {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t itemNotFound = -25300;
inline constexpr std::int32_t duplicateItem = -25299;
inline constexpr std::int32_t authFailed = -25293;
inline constexpr std::int32_t interactionNotAllowed = -25308;
} // namespace keychain_status

// The file-based login keychain, or the data-protection keychain an item may sit in instead.
enum class KeychainStore { login, dataProtection };

enum class KeychainAccessibility { whenUnlocked, whenUnlockedThisDeviceOnly, afterFirstUnlock };

// A read's status and, with status 0, the item's bytes (which need not be text).
struct KeychainReadResult {
    std::int32_t status = keychain_status::itemNotFound;
    std::optional<std::string> data;
};

class Keychain {
public:
    virtual ~Keychain() = default;

    // The item's data; its status tells a missing item (-25300) from a refused read.
    virtual KeychainReadResult copyData(KeychainStore store, const std::string& key) = 0;
    // Whether the item can be found, without reading its data: 0 or the failure's status.
    virtual std::int32_t copyAttributes(KeychainStore store, const std::string& key) = 0;
    // A new item; -25299 when one with the key exists.
    virtual std::int32_t add(KeychainStore store, const std::string& key, const std::string& data,
                             KeychainAccessibility accessibility) = 0;
    // The existing item's data and accessibility, in place; -25300 when there is none.
    virtual std::int32_t update(KeychainStore store, const std::string& key, const std::string& data,
                                KeychainAccessibility accessibility) = 0;
    virtual std::int32_t deleteItem(KeychainStore store, const std::string& key) = 0;
};

} // namespace nuvlo::platform
