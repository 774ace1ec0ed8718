// The unified system log: entries with a subsystem, a category, a level and a message.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace nuvlo::platform {

enum class LogLevel { debug, info, notice, error, fault };

std::string_view logLevelName(LogLevel level);

struct LogEntry {
    std::string subsystem;
    std::string category;
    LogLevel level = LogLevel::notice;
    std::string message;

    bool operator==(const LogEntry&) const = default;
};

class SystemLog {
public:
    virtual ~SystemLog() = default;
    // Callable from any thread; never fails.
    virtual void write(LogEntry entry) = 0;
};

// A component's own logger: a fixed subsystem and category in front of one system log.
class SystemLogger {
public:
    SystemLogger(std::shared_ptr<SystemLog> log, std::string subsystem, std::string category);

    void debug(std::string_view message) const { write(LogLevel::debug, message); }
    void info(std::string_view message) const { write(LogLevel::info, message); }
    void notice(std::string_view message) const { write(LogLevel::notice, message); }
    void error(std::string_view message) const { write(LogLevel::error, message); }
    void fault(std::string_view message) const { write(LogLevel::fault, message); }
    void write(LogLevel level, std::string_view message) const;

private:
    std::shared_ptr<SystemLog> log_;
    std::string subsystem_;
    std::string category_;
};

} // namespace nuvlo::platform
