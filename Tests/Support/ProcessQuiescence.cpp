#include "Support/ProcessQuiescence.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <unistd.h>

namespace nuvlo::testing {

namespace fs = std::filesystem;

namespace {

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
        for (pid_t child : files_.childrenOf(task))
            children.push_back(child);
        if (tid == self)
            continue;
        if (isRunning(files_.stateOf(task))) {
            result.asleep = false;
            lastBusy_ = "thread " + std::to_string(tid) + " (" + files_.nameOf(task) + ")";
            return result;
        }
        result.switches[tid] = files_.switchesOf(task);
    }
    // Children and their descendants: a start script between two commands is still running.
    while (!children.empty()) {
        const pid_t child = children.back();
        children.pop_back();
        for (const auto& task : tasksOf(child)) {
            for (pid_t grandchild : files_.childrenOf(task))
                children.push_back(grandchild);
            if (isRunning(files_.stateOf(task))) {
                result.asleep = false;
                lastBusy_ = "child process " + std::to_string(child) + " (" + files_.nameOf(task) + ")";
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
