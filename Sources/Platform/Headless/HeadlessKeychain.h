// The keychains in memory only. Tests play the system: they place items (also in the
// data-protection keychain, also with bytes that are not text), give any operation on a store and
// key a status of their choice, and read every call made. The switches make every login read
// refused (the items exist but read as none) or every write fail; a failed call changes nothing.
#pragma once

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "Platform/Keychain.h"

namespace nuvlo::platform::headless {

enum class KeychainOperation { copyData, copyAttributes, add, update, deleteItem };

struct KeychainCall {
    KeychainOperation operation;
    KeychainStore store;
    std::string key;

    bool operator==(const KeychainCall&) const = default;
};

struct KeychainItem {
    std::string data;
    KeychainAccessibility accessibility = KeychainAccessibility::whenUnlockedThisDeviceOnly;

    bool operator==(const KeychainItem&) const = default;
};

class HeadlessKeychain final : public Keychain {
public:
    // The status of a refused write.
    static constexpr std::int32_t writeFailedStatus = keychain_status::authFailed;
    // The status of a refused read.
    static constexpr std::int32_t readRefusedStatus = keychain_status::interactionNotAllowed;

    KeychainReadResult copyData(KeychainStore store, const std::string& key) override;
    std::int32_t copyAttributes(KeychainStore store, const std::string& key) override;
    std::int32_t add(KeychainStore store, const std::string& key, const std::string& data,
                     KeychainAccessibility accessibility) override;
    std::int32_t update(KeychainStore store, const std::string& key, const std::string& data,
                        KeychainAccessibility accessibility) override;
    std::int32_t deleteItem(KeychainStore store, const std::string& key) override;

    // The system's side, for tests. These act on the items directly: no call is recorded and no
    // injected status applies.
    void putItem(KeychainStore store, const std::string& key, KeychainItem item);
    std::optional<KeychainItem> item(KeychainStore store, const std::string& key) const;
    // A login item's value, honouring the refused-read switch.
    std::optional<std::string> read(const std::string& key);
    // Places a login item, honouring the failing-write switch (throws KeychainError).
    void write(const std::string& key, const std::string& value);
    bool remove(const std::string& key);
    bool exists(const std::string& key);
    // A login item's value whatever the switches say.
    std::optional<std::string> storedValue(const std::string& key) const;

    void setUnreadable(bool unreadable);
    void setWriteFails(bool fails);
    // Until cleared, `operation` on that store and key answers `status` and changes nothing.
    void injectStatus(KeychainOperation operation, KeychainStore store, const std::string& key, std::int32_t status);
    void clearInjectedStatuses();
    std::vector<KeychainCall> calls() const;
    void clearCalls();

private:
    using ItemKey = std::pair<KeychainStore, std::string>;

    // Records the call; the injected status when there is one.
    std::optional<std::int32_t> begin(KeychainOperation operation, KeychainStore store, const std::string& key);

    mutable std::mutex mutex_;
    std::map<ItemKey, KeychainItem> items_;
    std::map<std::tuple<KeychainOperation, KeychainStore, std::string>, std::int32_t> injected_;
    std::vector<KeychainCall> calls_;
    bool unreadable_ = false;
    bool writeFails_ = false;
};

} // namespace nuvlo::platform::headless
