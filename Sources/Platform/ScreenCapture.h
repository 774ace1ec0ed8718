// Screenshots of windows (the frontmost one, or one named by its owner and frame) or of a region
// the user drags out, and the list of windows on screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Geometry.h"

namespace nuvlo::platform {

struct WindowScreenshot {
    bool success = false;
    std::optional<std::string> imagePath;
    std::string appName;
    std::string windowTitle;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> error;
    std::optional<std::string> perceptualHash;
};

struct WindowDescription {
    std::string ownerName;
    Rect bounds;
    std::optional<std::string> title;

    bool operator==(const WindowDescription&) const = default;
};

// One entry of the window server's list of on-screen windows (desktop elements left out).
struct OnScreenWindow {
    std::int32_t ownerPID = 0;
    std::optional<std::string> name;
    bool operator==(const OnScreenWindow&) const = default;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // The bundle identifier of the application owning the frontmost window; none when unknown.
    virtual std::optional<std::string> frontmostApplicationBundleID() const = 0;
    virtual boost::asio::awaitable<WindowScreenshot> captureFrontmostWindow() = 0;
    virtual boost::asio::awaitable<WindowScreenshot> captureWindow(WindowDescription window) = 0;
    // Lets the user drag a region of the screen and captures it; unsuccessful when the user cancels.
    virtual boost::asio::awaitable<WindowScreenshot> captureSelectedRegion() = 0;
    // Front to back.
    virtual std::vector<OnScreenWindow> onScreenWindows() const = 0;
};

} // namespace nuvlo::platform
