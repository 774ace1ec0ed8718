#include "Services/Capture/ScreenCaptureToolRun.h"

#include "Platform/PlatformEnvironment.h"
#include "Services/Capture/CaptureToolPaths.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {
// A descendant of the tool holding its error pipe is not waited for longer than this.
constexpr auto screenCaptureToolPipeGrace = 2s;
} // namespace

boost::asio::awaitable<std::variant<ScreenCaptureToolRun, std::string>>
ScreenCaptureToolRun::run(std::vector<std::string> arguments)
{
    platform::ProcessRequest request{.executable = CaptureToolPaths::current().screenCaptureTool,
                                     .arguments = std::move(arguments),
                                     .endGroupWhenReleased = true};
    std::shared_ptr<platform::ChildProcess> child;
    std::string launchFailure;
    try {
        child = platform::environment().processes->spawn(request);
    } catch (const std::exception& error) {
        launchFailure = error.what();
    }
    if (!child)
        co_return launchFailure;
    auto collecting = child->collectOutput(screenCaptureToolPipeGrace);
    const auto output = co_await std::move(collecting);
    auto exiting = child->waitForExit();
    const auto status = co_await std::move(exiting);
    co_return ScreenCaptureToolRun{status, std::string(trimmingWhiteSpace(toUTF8(toUTF16(output.standardError))))};
}

} // namespace nuvlo
