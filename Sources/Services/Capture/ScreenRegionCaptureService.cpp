#include "Services/Capture/ScreenRegionCaptureService.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/ScreenCapture.h"
#include "Services/Capture/CapturedWindowResult.h"

namespace nuvlo {

ScreenRegionCaptureService& ScreenRegionCaptureService::shared()
{
    static ScreenRegionCaptureService service;
    return service;
}

boost::asio::awaitable<WindowCaptureService::CaptureResult> ScreenRegionCaptureService::captureSelectedRegion()
{
    if (isCapturing_) {
        WindowCaptureService::CaptureResult busy;
        busy.error = "A region capture is already in progress";
        co_return busy;
    }
    isCapturing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{isCapturing_};
    auto screenshot = co_await platform::environment().screenCapture->captureSelectedRegion();
    co_return captureResultOf(std::move(screenshot));
}

} // namespace nuvlo
