// The on-screen window list, as the test sets it.
#pragma once

#include "Platform/ScreenCapture.h"

namespace nuvlo::platform::headless {

class HeadlessScreenCapture final : public ScreenCapture {
public:
    std::vector<OnScreenWindow> onScreenWindows() const override { return onScreenWindows_; }

    void setOnScreenWindows(std::vector<OnScreenWindow> windows) { onScreenWindows_ = std::move(windows); }

private:
    std::vector<OnScreenWindow> onScreenWindows_;
};

} // namespace nuvlo::platform::headless
