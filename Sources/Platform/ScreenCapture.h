// The window server's list of windows on screen. Screenshots themselves are taken by the system's
// screen-capture tool, run as a child process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace nuvlo::platform {

// One entry of the window server's list of on-screen windows (desktop elements left out).
struct OnScreenWindow {
    std::int32_t ownerPID = 0;
    std::optional<std::string> name{};
    std::string ownerName{};
    std::uint32_t windowNumber = 0;
    // 0 for ordinary application windows; menus and panels lie above.
    int layer = 0;
    // In the window list's coordinates: origin at the top left of the main screen.
    Rect bounds{};
    bool operator==(const OnScreenWindow&) const = default;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // Front to back; empty when the window server gives no list.
    virtual std::vector<OnScreenWindow> onScreenWindows() const = 0;

    // Whether the program may record the screen; never asks.
    virtual bool preflightAccess() const = 0;
    // Asks the user once (the system shows its prompt); true when access is held now.
    virtual bool requestAccess() = 0;
};

} // namespace nuvlo::platform
