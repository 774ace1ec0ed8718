#include "Services/Capture/ScreenRegionCaptureService.h"

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/Capture/CaptureFile.h"
#include "Services/Capture/ScreenCaptureToolRun.h"

namespace nuvlo {

namespace {

using CaptureResult = WindowCaptureService::CaptureResult;

// Smaller images are what the tool writes when screen recording is not permitted.
constexpr std::int64_t smallestRegionImage = 100;

// Into the capture's own file, claimed before the tool writes there; a cancel removes that file
// alone. The claimed file stays empty when the tool wrote nothing.
boost::asio::awaitable<CaptureResult> captureRegionInto(std::string path)
{
    auto& files = *platform::environment().fileSystem;
    std::vector<std::string> arguments{"-i", "-s", "-x", path};
    auto running = ScreenCaptureToolRun::run(std::move(arguments), ScreenCaptureToolRun::selectionTimeout);
    auto run = co_await std::move(running);
    const auto* finished = std::get_if<ScreenCaptureToolRun>(&run);
    std::optional<std::string> failure;
    if (!finished)
        failure = "Failed to execute screen capture: " + std::get<std::string>(run);
    else if (finished->timeout)
        failure = "Failed to execute screen capture: " + *finished->timeout;
    if (failure || !finished->status.succeeded()) {
        files.removeItem(path);
        co_return CaptureResult::failure(failure.value_or("Region selection canceled by user"));
    }
    auto inspecting = CaptureFile::inspect(path, false);
    const auto file = co_await std::move(inspecting);
    if (file.failure || file.size == 0) {
        files.removeItem(path);
        co_return CaptureResult::failure(file.failure ? "The captured region could not be read: " + file.failure->description
                                                      : "Region selection canceled by user");
    }
    if (file.size < std::size_t(smallestRegionImage))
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
    const auto folder = WindowCaptureService::temporaryFolder();
    if (auto created = platform::environment().fileSystem->createDirectories(folder); !created)
        co_return CaptureResult::failure("Failed to create temp directory: " + created.error().description);
    auto claimed = CaptureFile::claim("region_capture_");
    if (!claimed)
        co_return CaptureResult::failure("Failed to create the capture file: " + claimed.error().description);
    auto capturing = captureRegionInto(claimed.value().string());
    co_return co_await std::move(capturing);
}

} // namespace nuvlo
