#include "Platform/SystemLog.h"

namespace nuvlo::platform {

std::string_view logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::notice:
        return "notice";
    case LogLevel::error:
        return "error";
    case LogLevel::fault:
        return "fault";
    }
    return "notice";
}

SystemLogger::SystemLogger(std::shared_ptr<SystemLog> log, std::string subsystem, std::string category)
    : log_(std::move(log))
    , subsystem_(std::move(subsystem))
    , category_(std::move(category))
{
}

void SystemLogger::write(LogLevel level, std::string_view message) const
{
    log_->write(LogEntry{subsystem_, category_, level, std::string(message)});
}

} // namespace nuvlo::platform
