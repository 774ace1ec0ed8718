#include "Services/BackendSupervision/DevelopmentBackendRestart.h"

#include <cerrno>
#include <charconv>
#include <csignal>

#include <sys/types.h>

namespace nuvlo {

bool DevelopmentBackendRestart::supervisorIsRunning(const Environment& environment, const ProcessExists& processExists)
{
    const auto found = environment.find("NUVLO_DEV_SUPERVISOR_PID");
    if (found == environment.end())
        return false;
    std::string_view text = found->second;
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    if (text.front() == '+')
        text.remove_prefix(1);
    std::int32_t pid = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (ec != std::errc() || end != text.data() + text.size() || pid < 2)
        return false;
    return processExists(pid);
}

bool DevelopmentBackendRestart::signalZeroTest(std::int32_t pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace nuvlo
