#include "Support/ProcessQuiescence.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace nuvlo::testing {

namespace fs = std::filesystem;

namespace {

std::string nameOf(ProcFileReader& files, const fs::path& task)
{
    auto name = files.read(task / "comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// The state letter of a task, from its stat line (the name in parentheses may hold spaces).
char stateOf(ProcFileReader& files, const fs::path& task)
{
    const auto stat = files.read(task / "stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 'X' : stat[close + 2];
}

// How often the task has been switched in: the third field of its scheduler statistics, which
// the kernel writes far more cheaply than the status file's context-switch counts.
unsigned long long switchesOf(ProcFileReader& files, const fs::path& task)
{
    std::istringstream fields(files.read(task / "schedstat"));
    unsigned long long onCpu = 0, waiting = 0, runs = 0;
    fields >> onCpu >> waiting >> runs;
    return runs;
}

std::vector<pid_t> childrenOf(ProcFileReader& files, const fs::path& task)
{
    std::istringstream list(files.read(task / "children"));
    std::vector<pid_t> children;
    for (pid_t child; list >> child;)
        children.push_back(child);
    return children;
}

std::vector<fs::path> tasksOf(pid_t process)
{
    std::vector<fs::path> tasks;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(process) / "task", error))
        tasks.push_back(entry.path());
    return tasks;
}

// Asleep (S), or gone, stopped or a zombie: nothing that will act on its own.
bool isRunning(char state) { return state == 'R' || state == 'D'; }

} // namespace

ProcessQuiescence::Look ProcessQuiescence::look()
{
    Look result;
    const auto self = pid_t(::gettid());
    std::vector<pid_t> children;
    for (const auto& task : tasksOf(::getpid())) {
        const auto tid = pid_t(std::stol(task.filename().string()));
        for (pid_t child : childrenOf(files_, task))
            children.push_back(child);
        if (tid == self)
            continue;
        if (isRunning(stateOf(files_, task))) {
            result.asleep = false;
            lastBusy_ = "thread " + std::to_string(tid) + " (" + nameOf(files_, task) + ")";
            return result;
        }
        result.switches[tid] = switchesOf(files_, task);
    }
    // Children and their descendants: a start script between two commands is still running.
    while (!children.empty()) {
        const pid_t child = children.back();
        children.pop_back();
        for (const auto& task : tasksOf(child)) {
            for (pid_t grandchild : childrenOf(files_, task))
                children.push_back(grandchild);
            if (isRunning(stateOf(files_, task))) {
                result.asleep = false;
                lastBusy_ = "child process " + std::to_string(child) + " (" + nameOf(files_, task) + ")";
                return result;
            }
        }
    }
    files_.forgetUnread();
    return result;
}

bool ProcessQuiescence::holds()
{
    const auto first = look();
    if (!first.asleep)
        return false;
    // Loopback data sent just before the first look reaches its reader within this pause.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    const auto second = look();
    if (!second.asleep)
        return false;
    if (first.switches != second.switches) {
        lastBusy_ = "a thread that woke between two looks";
        return false;
    }
    return true;
}

} // namespace nuvlo::testing
