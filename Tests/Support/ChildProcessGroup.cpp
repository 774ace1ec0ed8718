#include "Support/ChildProcessGroup.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nuvlo::testing {

namespace {

// This process's environment with `overrides` set.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        const auto name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& [overridden, value] : overrides)
            replaced = replaced || name == overridden;
        if (!replaced)
            variables.emplace_back(variable);
    }
    for (const auto& [name, value] : overrides)
        variables.push_back(name + "=" + value);
    return variables;
}

} // namespace

ChildProcessGroup::ChildProcessGroup(const std::vector<std::string>& argv,
                                     const std::vector<std::pair<std::string, std::string>>& environment)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Made before the fork: the child of a threaded process may not allocate (setenv does).
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::execve(args[0], args.data(), envp.data());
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
