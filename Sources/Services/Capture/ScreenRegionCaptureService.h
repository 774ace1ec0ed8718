// Lets the user drag out a region of the screen with the screen-capture tool's own selection and
// captures it; one capture at a time.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Services/Capture/WindowCaptureService.h"

namespace nuvlo {

class ScreenRegionCaptureService {
public:
    static ScreenRegionCaptureService& shared();

    // Never throws; a second request while one runs is refused at once, not queued.
    boost::asio::awaitable<WindowCaptureService::CaptureResult> captureSelectedRegion();

private:
    bool isCapturing_ = false;
};

} // namespace nuvlo
