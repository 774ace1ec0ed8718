// The built client as `make run` starts it: no options (unless given), a HOME of its own, and so
// the stand-in that the bundle's start script launches. Its standard output, its log (standard
// error), its process id and its exit status are kept in files in that HOME. The client's process
// group and the stand-in end with the object.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "Support/ChildProcessGroup.h"

namespace nuvlo::testing {

class TemporaryDirectory;

class ClientRun {
public:
    explicit ClientRun(const TemporaryDirectory& home, const std::vector<std::pair<std::string, std::string>>& environment = {},
                       const std::vector<std::string>& arguments = {});
    ~ClientRun();
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    std::string output() const;
    std::string log() const;
    // 0 until the wrapper has written it.
    pid_t pid() const;
    // The exit status with its line end, "" while the client runs.
    std::string status() const;
    // The files the stand-in writes and removes as it starts and stops.
    const std::filesystem::path& portFile() const { return portFile_; }
    std::filesystem::path backendLog() const { return portFile_.parent_path() / "backend.log"; }

private:
    std::filesystem::path output_;
    std::filesystem::path log_;
    std::filesystem::path pidFile_;
    std::filesystem::path statusFile_;
    std::filesystem::path portFile_;
    std::optional<ChildProcessGroup> group_;
};

} // namespace nuvlo::testing
