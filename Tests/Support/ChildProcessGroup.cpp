#include "Support/ChildProcessGroup.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nuvlo::testing {

ChildProcessGroup::ChildProcessGroup(const std::vector<std::string>& argv,
                                     const std::vector<std::pair<std::string, std::string>>& environment)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::setpgid(0, 0);
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
}

void ChildProcessGroup::killLeader()
{
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    leaderReaped_ = true;
}

ChildProcessGroup::~ChildProcessGroup()
{
    ::kill(-pid_, SIGKILL);
    if (!leaderReaped_)
        ::waitpid(pid_, nullptr, 0);
    // Members that were orphaned came to this process; reap them, with a bound.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp) {
        pid_t reaped = ::waitpid(-pid_, nullptr, WNOHANG);
        if (reaped < 0 && errno == ECHILD)
            break;
        if (reaped == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace nuvlo::testing
