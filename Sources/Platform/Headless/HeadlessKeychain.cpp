#include "Platform/Headless/HeadlessKeychain.h"

namespace nuvlo::platform::headless {

std::optional<std::string> HeadlessKeychain::read(const std::string& key)
{
    std::lock_guard lock(mutex_);
    if (unreadable_)
        return std::nullopt;
    const auto found = items_.find(key);
    return found == items_.end() ? std::nullopt : std::optional(found->second);
}

void HeadlessKeychain::write(const std::string& key, const std::string& value)
{
    std::lock_guard lock(mutex_);
    if (writeFails_)
        throw KeychainError(writeFailedStatus);
    items_[key] = value;
}

bool HeadlessKeychain::remove(const std::string& key)
{
    std::lock_guard lock(mutex_);
    return items_.erase(key) > 0;
}

bool HeadlessKeychain::exists(const std::string& key)
{
    std::lock_guard lock(mutex_);
    return items_.contains(key);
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

std::optional<std::string> HeadlessKeychain::storedValue(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = items_.find(key);
    return found == items_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace nuvlo::platform::headless
