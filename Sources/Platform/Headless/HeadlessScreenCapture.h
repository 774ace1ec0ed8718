// The on-screen window list, as the test sets it.
#pragma once

#include "Platform/ScreenCapture.h"

namespace nuvlo::platform::headless {

class HeadlessScreenCapture final : public ScreenCapture {
public:
    std::vector<OnScreenWindow> onScreenWindows() const override { return onScreenWindows_; }

    void setOnScreenWindows(std::vector<OnScreenWindow> windows) { onScreenWindows_ = std::move(windows); }

    bool preflightAccess() const override { return accessGranted_; }
    bool requestAccess() override
    {
        ++accessRequests_;
        return accessGranted_;
    }
    void setAccessGranted(bool granted) { accessGranted_ = granted; }
    int accessRequests() const { return accessRequests_; }

private:
    std::vector<OnScreenWindow> onScreenWindows_;
    bool accessGranted_ = false;
    int accessRequests_ = 0;
};

} // namespace nuvlo::platform::headless
