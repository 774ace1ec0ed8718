#include "Services/BackendSupervision/DevelopmentBackendRestart.h"

#include <cerrno>
#include <charconv>
#include <csignal>

#include <sys/types.h>

#include <fmt/format.h>

#include "Platform/Process.h"
#include "Services/BackendSupervision/BackendScriptOutput.h"
#include "Support/TextChecks.h"

namespace nuvlo {

bool DevelopmentBackendRestart::supervisorIsRunning(const Environment& environment, const ProcessExists& processExists)
{
    const auto found = environment.find("NUVLO_DEV_SUPERVISOR_PID");
    if (found == environment.end())
        return false;
    std::string_view text = trimmingWhiteSpace(found->second);
    if (text.empty())
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);
    std::int32_t pid = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (ec != std::errc() || end != text.data() + text.size() || pid < 2)
        return false;
    return processExists(pid);
}

boost::asio::awaitable<bool> DevelopmentBackendRestart::restart(platform::ProcessLauncher& processes,
                                                                platform::SystemLogger log, std::string scriptPath)
{
    platform::ProcessRequest request;
    request.executable = scriptPath;
    request.arguments = {"restart"};
    request.mergeStandardError = true;
    std::shared_ptr<platform::ChildProcess> child;
    try {
        child = processes.spawn(request);
    } catch (const std::exception& e) {
        log.notice(fmt::format("❌ NUVLO: Could not run the development backend restart script {}: {}", scriptPath, e.what()));
        co_return false;
    }
    using namespace std::chrono_literals;
    auto collecting = child->collectOutput(2s, BackendScriptOutput::limits);
    auto output = co_await std::move(collecting);
    auto exiting = child->waitForExit();
    const auto status = co_await std::move(exiting);
    auto reading = BackendScriptOutput::from(std::move(output));
    const auto texts = co_await std::move(reading);
    if (!texts.standardOutput.empty())
        log.notice("📜 NUVLO development backend restart: " + texts.standardOutput);
    log.notice(fmt::format("🏁 NUVLO: Development backend restart script exited with status {}", status.code));
    co_return status.succeeded();
}

bool DevelopmentBackendRestart::signalZeroTest(std::int32_t pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace nuvlo
