#include "Services/Capture/WindowCaptureProcessRunner.h"

#include <fmt/format.h>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Process.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Capture/CaptureToolPaths.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

using Outcome = WindowCaptureProcessRunner::Outcome;

// How long a terminated child, or a pipe after its exit, is given before the run stops waiting.
constexpr auto scriptRunnerShutdownGrace = 2s;

struct ScriptRunWatch {
    std::shared_ptr<platform::ChildProcess> child;
    bool timedOut = false;
};

boost::asio::awaitable<void> endScriptRunAfter(std::shared_ptr<ScriptRunWatch> watch, runtime::Duration timeout)
{
    auto waiting = runtime::sleepFor(timeout);
    if (!co_await std::move(waiting) || watch->child->exitStatus())
        co_return;
    watch->timedOut = true;
    watch->child->terminateGroup();
    auto graceWaiting = runtime::sleepFor(scriptRunnerShutdownGrace);
    if (co_await std::move(graceWaiting) && !watch->child->exitStatus())
        watch->child->killGroup();
}

std::string decodedScriptText(const std::string& bytes) { return toUTF8(toUTF16(bytes)); }

std::string timeoutText(runtime::Duration timeout)
{
    return fmt::format("AppleScript timed out after {} seconds",
                       std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

} // namespace

Outcome WindowCaptureProcessRunner::classify(int exitStatus, std::string_view standardOutput, std::string_view standardError)
{
    const std::string output(trimmingWhiteSpace(standardOutput));
    const std::string error(trimmingWhiteSpace(standardError));
    if (exitStatus == 0)
        return output.empty() ? Outcome{Outcome::Kind::failed, "AppleScript returned no output"}
                              : Outcome{Outcome::Kind::output, output};
    if (error.find("(-1743)") != std::string::npos || error.find("(-25211)") != std::string::npos)
        return {Outcome::Kind::unavailable, "osascript was denied by macOS privacy controls: " + error};
    if (!error.empty())
        return {Outcome::Kind::failed, "AppleScript execution failed: " + error};
    return {Outcome::Kind::failed, fmt::format("AppleScript execution failed: exit status {}", exitStatus)};
}

boost::asio::awaitable<Outcome> WindowCaptureProcessRunner::run(std::string script, runtime::Duration timeout)
{
    platform::ProcessRequest request{.executable = CaptureToolPaths::current().scriptRunner,
                                     .arguments = {"-e", std::move(script)},
                                     .endGroupWhenReleased = true};
    auto watch = std::make_shared<ScriptRunWatch>();
    std::string launchFailure;
    try {
        watch->child = platform::environment().processes->spawn(request);
    } catch (const std::exception& error) {
        launchFailure = error.what();
    }
    if (!watch->child)
        co_return Outcome{Outcome::Kind::unavailable, "osascript could not be launched: " + launchFailure};
    runtime::TaskScope deadline("WindowCaptureProcessRunner");
    deadline.spawn("time-out", endScriptRunAfter(watch, timeout));
    auto collecting = watch->child->collectOutput(scriptRunnerShutdownGrace);
    const auto output = co_await std::move(collecting);
    auto exiting = watch->child->waitForExit();
    const auto status = co_await std::move(exiting);
    deadline.close();
    co_await deadline.join();
    if (watch->timedOut)
        co_return Outcome{Outcome::Kind::failed, timeoutText(timeout)};
    co_return classify(status.code, decodedScriptText(output.standardOutput), decodedScriptText(output.standardError));
}

} // namespace nuvlo
