// The system log on Linux: each entry goes to standard error as one readable line and is kept,
// so that tests can read back what was logged. A running application keeps only the latest
// entries (a bounded ring); tests keep them all.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/SystemLog.h"

namespace nuvlo::platform {
class OutputStream;
}

namespace nuvlo::platform::headless {

class HeadlessSystemLog final : public SystemLog {
public:
    // What the application keeps.
    static constexpr std::size_t applicationCapacity = 10'000;

    // `echo` receives one line per entry; null keeps the entries only. Beyond `capacity` entries
    // the oldest goes; none goes without one.
    explicit HeadlessSystemLog(std::shared_ptr<OutputStream> echo, std::optional<std::size_t> capacity = std::nullopt);

    void write(LogEntry entry) override;

    std::vector<LogEntry> entries() const;
    void clear();

    // "<level> [<subsystem>:<category>] <message>"; line ends inside the message are kept
    // visible as "\n" so that one entry stays one line.
    static std::string formatLine(const LogEntry& entry);

private:
    std::shared_ptr<OutputStream> echo_;
    mutable std::mutex mutex_;
    std::optional<std::size_t> capacity_;
    std::deque<LogEntry> entries_;
};

} // namespace nuvlo::platform::headless
