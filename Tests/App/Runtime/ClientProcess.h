// The real NuvloClient executable run as a child in its own process group, with HOME set and its
// standard output and error captured. The destructor ends the whole group if it still runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nuvlo::testing {

class ClientProcess {
public:
    struct Exit {
        int status = -1;       // the exit status, or -1 when ended by a signal
        std::string output;    // standard output
        std::string error;     // standard error
    };

    static std::filesystem::path executable();

    // With `readsError` false, standard error is a pipe whose reading end is already closed. The
    // working directory is the test's unless one is given.
    ClientProcess(const std::vector<std::string>& options, const std::filesystem::path& home,
                  bool readsError = true, const std::optional<std::filesystem::path>& workingDirectory = std::nullopt);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Waits (real time, at most `bound`) until the launch is over and the main loop waits for
    // work; a test that signals the client waits for this first, so the signal is acted on.
    bool waitUntilRunning(std::chrono::seconds bound = std::chrono::seconds(30));
    void send(int signal);
    // Waits at most `bound` for the exit; nullopt when the process is still running then. The
    // default allows for a sanitizer build shutting down on a loaded machine.
    std::optional<Exit> waitForExit(std::chrono::milliseconds bound = std::chrono::seconds(30));

private:
    pid_t pid_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
};

} // namespace nuvlo::testing
