#include "Platform/Headless/HeadlessProcessTable.h"

namespace nuvlo::platform::headless {

std::optional<std::string> HeadlessProcessTable::shortName(int processIdentifier) const
{
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(processIdentifier);
    return entry == entries_.end() ? std::nullopt : entry->second.shortName;
}

std::optional<std::filesystem::path> HeadlessProcessTable::executablePath(int processIdentifier) const
{
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(processIdentifier);
    return entry == entries_.end() ? std::nullopt : entry->second.executablePath;
}

void HeadlessProcessTable::setProcess(int processIdentifier, std::optional<std::string> shortName,
                                      std::optional<std::filesystem::path> executablePath)
{
    std::lock_guard lock(mutex_);
    entries_[processIdentifier] = Entry{std::move(shortName), std::move(executablePath)};
}

void HeadlessProcessTable::removeProcess(int processIdentifier)
{
    std::lock_guard lock(mutex_);
    entries_.erase(processIdentifier);
}

} // namespace nuvlo::platform::headless
