// Screenshots that tests script: each capture answers with the next scripted result (the last
// one repeats) and is recorded; the on-screen window list is what the test sets.
#pragma once

#include <deque>
#include <vector>

#include "Platform/ScreenCapture.h"

namespace nuvlo::platform::headless {

class HeadlessScreenCapture final : public ScreenCapture {
public:
    std::optional<std::string> frontmostApplicationBundleID() const override { return frontmostBundleID_; }
    boost::asio::awaitable<WindowScreenshot> captureFrontmostWindow() override;
    boost::asio::awaitable<WindowScreenshot> captureWindow(WindowDescription window) override;
    // The user's region is the next scripted result, as for the windows.
    boost::asio::awaitable<WindowScreenshot> captureSelectedRegion() override;
    std::vector<OnScreenWindow> onScreenWindows() const override { return onScreenWindows_; }

    void setFrontmostApplicationBundleID(std::optional<std::string> bundleID) { frontmostBundleID_ = std::move(bundleID); }
    void scriptResults(std::vector<WindowScreenshot> results);
    void setOnScreenWindows(std::vector<OnScreenWindow> windows) { onScreenWindows_ = std::move(windows); }

    int frontmostCaptureCount() const { return frontmostCaptures_; }
    int regionCaptureCount() const { return regionCaptures_; }
    const std::vector<WindowDescription>& capturedWindows() const { return capturedWindows_; }

private:
    WindowScreenshot nextResult();

    std::optional<std::string> frontmostBundleID_;
    std::deque<WindowScreenshot> results_;
    int frontmostCaptures_ = 0;
    int regionCaptures_ = 0;
    std::vector<WindowDescription> capturedWindows_;
    std::vector<OnScreenWindow> onScreenWindows_;
};

} // namespace nuvlo::platform::headless
