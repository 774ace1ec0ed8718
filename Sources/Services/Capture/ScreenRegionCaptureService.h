// Lets the user drag out a region of the screen and captures it; one capture at a time.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Services/Capture/WindowCaptureService.h"

namespace nuvlo {

class ScreenRegionCaptureService {
public:
    static ScreenRegionCaptureService& shared();

    // Unsuccessful when the user cancels, or while another region capture runs.
    boost::asio::awaitable<WindowCaptureService::CaptureResult> captureSelectedRegion();

private:
    bool isCapturing_ = false;
};

} // namespace nuvlo
