#include "Platform/Headless/HeadlessKeychain.h"

namespace nuvlo::platform::headless {

std::optional<std::int32_t> HeadlessKeychain::begin(KeychainOperation operation, KeychainStore store,
                                                    const std::string& key)
{
    calls_.push_back({operation, store, key});
    const auto found = injected_.find({operation, store, key});
    return found == injected_.end() ? std::nullopt : std::optional(found->second);
}

KeychainReadResult HeadlessKeychain::copyData(KeychainStore store, const std::string& key)
{
    std::lock_guard lock(mutex_);
    if (const auto status = begin(KeychainOperation::copyData, store, key))
        return {*status, std::nullopt};
    const auto found = items_.find({store, key});
    if (found == items_.end())
        return {keychain_status::itemNotFound, std::nullopt};
    if (unreadable_ && store == KeychainStore::login)
        return {readRefusedStatus, std::nullopt};
    return {keychain_status::success, found->second.data};
}

std::int32_t HeadlessKeychain::copyAttributes(KeychainStore store, const std::string& key)
{
    std::lock_guard lock(mutex_);
    if (const auto status = begin(KeychainOperation::copyAttributes, store, key))
        return *status;
    return items_.contains({store, key}) ? keychain_status::success : keychain_status::itemNotFound;
}

std::int32_t HeadlessKeychain::add(KeychainStore store, const std::string& key, const std::string& data,
                                   KeychainAccessibility accessibility)
{
    std::lock_guard lock(mutex_);
    if (const auto status = begin(KeychainOperation::add, store, key))
        return *status;
    if (writeFails_)
        return writeFailedStatus;
    if (!items_.try_emplace({store, key}, KeychainItem{data, accessibility}).second)
        return keychain_status::duplicateItem;
    return keychain_status::success;
}

std::int32_t HeadlessKeychain::update(KeychainStore store, const std::string& key, const std::string& data,
                                      KeychainAccessibility accessibility)
{
    std::lock_guard lock(mutex_);
    if (const auto status = begin(KeychainOperation::update, store, key))
        return *status;
    if (writeFails_)
        return writeFailedStatus;
    const auto found = items_.find({store, key});
    if (found == items_.end())
        return keychain_status::itemNotFound;
    found->second = {data, accessibility};
    return keychain_status::success;
}

std::int32_t HeadlessKeychain::deleteItem(KeychainStore store, const std::string& key)
{
    std::lock_guard lock(mutex_);
    if (const auto status = begin(KeychainOperation::deleteItem, store, key))
        return *status;
    return items_.erase({store, key}) > 0 ? keychain_status::success : keychain_status::itemNotFound;
}

void HeadlessKeychain::putItem(KeychainStore store, const std::string& key, KeychainItem item)
{
    std::lock_guard lock(mutex_);
    items_[{store, key}] = std::move(item);
}

std::optional<KeychainItem> HeadlessKeychain::item(KeychainStore store, const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = items_.find({store, key});
    return found == items_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> HeadlessKeychain::read(const std::string& key)
{
    if (std::lock_guard lock(mutex_); unreadable_)
        return std::nullopt;
    return storedValue(key);
}

void HeadlessKeychain::write(const std::string& key, const std::string& value)
{
    if (std::lock_guard lock(mutex_); writeFails_)
        throw KeychainError(writeFailedStatus);
    putItem(KeychainStore::login, key, {value, KeychainAccessibility::whenUnlockedThisDeviceOnly});
}

bool HeadlessKeychain::remove(const std::string& key)
{
    std::lock_guard lock(mutex_);
    return items_.erase({KeychainStore::login, key}) > 0;
}

bool HeadlessKeychain::exists(const std::string& key) { return item(KeychainStore::login, key).has_value(); }

std::optional<std::string> HeadlessKeychain::storedValue(const std::string& key) const
{
    const auto found = item(KeychainStore::login, key);
    return found ? std::optional(found->data) : std::nullopt;
}

void HeadlessKeychain::setUnreadable(bool unreadable)
{
    std::lock_guard lock(mutex_);
    unreadable_ = unreadable;
}

void HeadlessKeychain::setWriteFails(bool fails)
{
    std::lock_guard lock(mutex_);
    writeFails_ = fails;
}

void HeadlessKeychain::injectStatus(KeychainOperation operation, KeychainStore store, const std::string& key,
                                    std::int32_t status)
{
    std::lock_guard lock(mutex_);
    injected_[{operation, store, key}] = status;
}

void HeadlessKeychain::clearInjectedStatuses()
{
    std::lock_guard lock(mutex_);
    injected_.clear();
}

std::vector<KeychainCall> HeadlessKeychain::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void HeadlessKeychain::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

} // namespace nuvlo::platform::headless
