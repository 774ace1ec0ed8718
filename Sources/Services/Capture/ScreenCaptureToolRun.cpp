#include "Services/Capture/ScreenCaptureToolRun.h"

#include <fmt/format.h>

#include "Services/Capture/BoundedToolRun.h"
#include "Services/Capture/CaptureToolPaths.h"

namespace nuvlo {

boost::asio::awaitable<std::variant<ScreenCaptureToolRun, std::string>>
ScreenCaptureToolRun::run(std::vector<std::string> arguments, runtime::Duration timeout)
{
    // Nothing reads what the tool writes on its output; its error text is for a person to read.
    platform::ProcessRequest request{.executable = CaptureToolPaths::current().screenCaptureTool,
                                     .arguments = std::move(arguments),
                                     .discardStandardOutput = true};
    auto running = BoundedToolRun::run(std::move(request), {.standardError = 64 << 10}, timeout);
    const auto run = co_await std::move(running);
    if (const auto* launchFailure = std::get_if<std::string>(&run))
        co_return *launchFailure;
    const auto& finished = std::get<BoundedToolRun>(run);
    ScreenCaptureToolRun result{finished.status, finished.standardError.told(), std::nullopt};
    if (finished.timedOut)
        result.timeout = fmt::format("screencapture timed out after {} seconds",
                                     std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    co_return result;
}

} // namespace nuvlo
