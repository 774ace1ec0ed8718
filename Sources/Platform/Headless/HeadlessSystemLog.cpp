#include "Platform/Headless/HeadlessSystemLog.h"

#include <fmt/format.h>

#include "Platform/ProcessInfo.h"

namespace nuvlo::platform::headless {

HeadlessSystemLog::HeadlessSystemLog(std::shared_ptr<OutputStream> echo, std::optional<std::size_t> capacity)
    : echo_(std::move(echo))
    , capacity_(capacity)
{
}

void HeadlessSystemLog::write(LogEntry entry)
{
    std::lock_guard lock(mutex_);
    if (echo_)
        echo_->write(formatLine(entry));
    entries_.push_back(std::move(entry));
    if (capacity_ && entries_.size() > *capacity_)
        entries_.pop_front();
}

std::vector<LogEntry> HeadlessSystemLog::entries() const
{
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

void HeadlessSystemLog::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::string HeadlessSystemLog::formatLine(const LogEntry& entry)
{
    std::string message;
    message.reserve(entry.message.size());
    for (char c : entry.message) {
        if (c == '\n')
            message += "\\n";
        else if (c == '\r')
            message += "\\r";
        else
            message += c;
    }
    return fmt::format("{} [{}:{}] {}\n", logLevelName(entry.level), entry.subsystem, entry.category, message);
}

} // namespace nuvlo::platform::headless
