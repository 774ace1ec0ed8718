#include "Support/ProcessWaiting.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/syscall.h>

namespace nuvlo::testing {

std::string fileContents(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool eventually(const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool waitsInEventLoop(pid_t process)
{
    // The number of the system call a sleeping thread is in, or "running".
    std::ifstream call("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    if (!(call >> number))
        return false;
#ifdef SYS_epoll_wait
    if (number == SYS_epoll_wait)
        return true;
#endif
    return number == SYS_epoll_pwait;
}

} // namespace nuvlo::testing
