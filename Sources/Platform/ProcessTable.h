// What the system tells about any process by its id: its short name and its executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nuvlo::platform {

class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // Nothing when the process is unknown or the system refuses to tell. Callable from any thread.
    virtual std::optional<std::string> shortName(int processIdentifier) const = 0;
    virtual std::optional<std::filesystem::path> executablePath(int processIdentifier) const = 0;
};

} // namespace nuvlo::platform
