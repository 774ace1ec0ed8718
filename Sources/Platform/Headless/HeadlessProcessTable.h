// The system's process table as tests script it: which process ids have which short name and
// executable.
#pragma once

#include <map>
#include <mutex>

#include "Platform/ProcessTable.h"

namespace nuvlo::platform::headless {

class HeadlessProcessTable final : public ProcessTable {
public:
    std::optional<std::string> shortName(int processIdentifier) const override;
    std::optional<std::filesystem::path> executablePath(int processIdentifier) const override;

    // Either may be missing, as when the system refuses one of the two questions.
    void setProcess(int processIdentifier, std::optional<std::string> shortName,
                    std::optional<std::filesystem::path> executablePath);
    void removeProcess(int processIdentifier);

private:
    struct Entry {
        std::optional<std::string> shortName;
        std::optional<std::filesystem::path> executablePath;
    };
    mutable std::mutex mutex_;
    std::map<int, Entry> entries_;
};

} // namespace nuvlo::platform::headless
