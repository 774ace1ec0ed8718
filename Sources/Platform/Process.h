// Child processes, started from an argument vector without a shell, each in a process group of
// its own so that the whole group can be ended. Output pipes are read concurrently, and only as
// much of each as the caller needs is kept.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform {

struct ProcessRequest {
    std::filesystem::path executable{};
    // The arguments after the executable; each reaches the child as one argument, unchanged.
    std::vector<std::string> arguments{};
    // Replaces the inherited environment when set.
    std::optional<std::map<std::string, std::string>> environment{};
    std::optional<std::filesystem::path> workingDirectory{};
    // Standard error goes into the standard-output pipe.
    bool mergeStandardError = false;
    // Standard output goes to the null device: nothing reads it, so nothing is piped or kept.
    bool discardStandardOutput = false;
    // Ends the whole group when the last reference to the process goes away.
    bool endGroupWhenReleased = false;
};

struct ExitStatus {
    bool signalled = false;
    // The exit code, or the signal number when signalled.
    int code = 0;
    bool succeeded() const { return !signalled && code == 0; }
    bool operator==(const ExitStatus&) const = default;
};

// How many bytes of each stream a collection keeps. What a child writes past that is read and
// dropped, so it never waits on a full pipe and never grows this process.
struct OutputLimits {
    std::size_t standardOutput = 0;
    std::size_t standardError = 0;
};

struct ProcessOutput {
    std::string standardOutput;
    std::string standardError;
    // The stream went on past its limit; what was kept is its start.
    bool standardOutputCut = false;
    bool standardErrorCut = false;
    // True when reading stopped after the exit grace period, with a pipe still held open.
    bool stoppedAfterExit = false;
};

class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    virtual int processIdentifier() const = 0;
    virtual boost::asio::awaitable<ExitStatus> waitForExit() = 0;
    virtual std::optional<ExitStatus> exitStatus() const = 0;

    // Reads both pipes to their end, keeping the start of each within `limits`; until it is
    // called, a child that fills a pipe waits. Once the process has exited, reading stops after
    // `graceAfterExit` even when a descendant still holds a pipe open. Once per process.
    virtual boost::asio::awaitable<ProcessOutput> collectOutput(runtime::Duration graceAfterExit, OutputLimits limits) = 0;

    // SIGTERM, and SIGKILL, to the whole process group.
    virtual void terminateGroup() = 0;
    virtual void killGroup() = 0;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Throws std::system_error when the process cannot be started.
    virtual std::shared_ptr<ChildProcess> spawn(const ProcessRequest& request) = 0;
    // True when a process with this id exists, also one of another user.
    virtual bool processExists(int processIdentifier) const = 0;
};

} // namespace nuvlo::platform
