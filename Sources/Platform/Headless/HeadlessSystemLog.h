// The system log on Linux: each entry goes to standard error as one readable line and is kept,
// so that tests can read back what was logged.
#pragma once

#include <mutex>
#include <vector>

#include "Platform/SystemLog.h"

namespace nuvlo::platform {
class OutputStream;
}

namespace nuvlo::platform::headless {

class HeadlessSystemLog final : public SystemLog {
public:
    // `echo` receives one line per entry; null keeps the entries only.
    explicit HeadlessSystemLog(std::shared_ptr<OutputStream> echo);

    void write(LogEntry entry) override;

    std::vector<LogEntry> entries() const;
    void clear();

    // "<level> [<subsystem>:<category>] <message>"; line ends inside the message are kept
    // visible as "\n" so that one entry stays one line.
    static std::string formatLine(const LogEntry& entry);

private:
    std::shared_ptr<OutputStream> echo_;
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

} // namespace nuvlo::platform::headless
