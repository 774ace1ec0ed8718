#include "Support/ProcessQuiescence.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace nuvlo::testing {

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string nameOf(const fs::path& task)
{
    auto name = readFile(task / "comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// The state letter of a task, from its stat line (the name in parentheses may hold spaces).
char stateOf(const fs::path& task)
{
    const auto stat = readFile(task / "stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 'X' : stat[close + 2];
}

unsigned long long switchesOf(const fs::path& task)
{
    const auto status = readFile(task / "status");
    unsigned long long total = 0;
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
        const auto at = status.find(key);
        if (at != std::string::npos)
            total += std::stoull(status.substr(at + std::char_traits<char>::length(key)));
    }
    return total;
}

std::vector<pid_t> childrenOf(const fs::path& task)
{
    std::istringstream list(readFile(task / "children"));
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
        for (pid_t child : childrenOf(task))
            children.push_back(child);
        if (tid == self)
            continue;
        if (isRunning(stateOf(task))) {
            result.asleep = false;
            lastBusy_ = "thread " + std::to_string(tid) + " (" + nameOf(task) + ")";
            return result;
        }
        result.switches[tid] = switchesOf(task);
    }
    // Children and their descendants: a start script between two commands is still running.
    while (!children.empty()) {
        const pid_t child = children.back();
        children.pop_back();
        for (const auto& task : tasksOf(child)) {
            for (pid_t grandchild : childrenOf(task))
                children.push_back(grandchild);
            if (isRunning(stateOf(task))) {
                result.asleep = false;
                lastBusy_ = "child process " + std::to_string(child) + " (" + nameOf(task) + ")";
                return result;
            }
        }
    }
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
