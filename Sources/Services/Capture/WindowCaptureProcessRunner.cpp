#include "Services/Capture/WindowCaptureProcessRunner.h"

#include <fmt/format.h>

#include "Services/Capture/BoundedToolRun.h"
#include "Services/Capture/CaptureToolPaths.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using Outcome = WindowCaptureProcessRunner::Outcome;

// An answer is one line; an error text is for a person to read.
constexpr platform::OutputLimits scriptRunnerLimits{.standardOutput = 1 << 20, .standardError = 64 << 10};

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
    platform::ProcessRequest request{.executable = CaptureToolPaths::current().scriptRunner, .arguments = {"-e", std::move(script)}};
    auto running = BoundedToolRun::run(std::move(request), scriptRunnerLimits, timeout);
    const auto run = co_await std::move(running);
    if (const auto* launchFailure = std::get_if<std::string>(&run))
        co_return Outcome{Outcome::Kind::unavailable, "osascript could not be launched: " + *launchFailure};
    const auto& finished = std::get<BoundedToolRun>(run);
    if (finished.timedOut)
        co_return Outcome{Outcome::Kind::failed, timeoutText(timeout)};
    // The start of an answer is no answer.
    if (finished.status.code == 0 && finished.standardOutput.cutAfter)
        co_return Outcome{Outcome::Kind::failed,
                          fmt::format("AppleScript returned more than {} bytes of output", finished.standardOutput.cutAfter)};
    co_return classify(finished.status.code, finished.standardOutput.text, finished.standardError.told());
}

} // namespace nuvlo
