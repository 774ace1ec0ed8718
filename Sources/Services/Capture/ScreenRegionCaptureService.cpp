#include "Services/Capture/ScreenRegionCaptureService.h"

#include <fmt/format.h>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/Capture/ScreenCaptureToolRun.h"

namespace nuvlo {

namespace {

using CaptureResult = WindowCaptureService::CaptureResult;

// Smaller images are what the tool writes when screen recording is not permitted.
constexpr std::int64_t smallestRegionImage = 100;

boost::asio::awaitable<CaptureResult> captureRegionInto(std::string path)
{
    auto& files = *platform::environment().fileSystem;
    std::vector<std::string> arguments{"-i", "-s", "-x", path};
    auto running = ScreenCaptureToolRun::run(std::move(arguments));
    auto run = co_await std::move(running);
    if (const auto* launchFailure = std::get_if<std::string>(&run))
        co_return CaptureResult::failure("Failed to execute screen capture: " + *launchFailure);
    if (!std::get<ScreenCaptureToolRun>(run).status.succeeded() || !files.fileExists(path)) {
        files.removeItem(path);
        co_return CaptureResult::failure("Region selection canceled by user");
    }
    if (const auto status = files.status(path); status && status->size < smallestRegionImage)
        co_return CaptureResult::failure("Capture file too small - possible permission issue");
    CaptureResult result;
    result.success = true;
    result.imagePath = path;
    result.appName = "Screen Region";
    result.windowTitle = "Selected Region";
    co_return result;
}

} // namespace

ScreenRegionCaptureService& ScreenRegionCaptureService::shared()
{
    static ScreenRegionCaptureService service;
    return service;
}

boost::asio::awaitable<CaptureResult> ScreenRegionCaptureService::captureSelectedRegion()
{
    if (isCapturing_)
        co_return CaptureResult::failure("Capture already in progress");
    isCapturing_ = true;
    struct RegionCaptureDone {
        bool& flag;
        ~RegionCaptureDone() { flag = false; }
    } done{isCapturing_};
    const auto milliseconds = WindowCaptureService::captureMilliseconds();
    const auto folder = WindowCaptureService::temporaryFolder();
    if (auto created = platform::environment().fileSystem->createDirectories(folder); !created)
        co_return CaptureResult::failure("Failed to create temp directory: " + created.error().description);
    auto capturing = captureRegionInto((folder / fmt::format("region_capture_{}.png", milliseconds)).string());
    co_return co_await std::move(capturing);
}

} // namespace nuvlo
