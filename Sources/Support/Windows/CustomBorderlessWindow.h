// The window classes of web windows that draw their own chrome: borderless, yet taking the keys.
#pragma once

#include <memory>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
class WindowServer;
} // namespace nuvlo::platform

namespace nuvlo {

struct CustomBorderlessWindow {
    // Can always become the key and the main window.
    static std::shared_ptr<platform::Window> make(platform::WindowServer& server, const platform::Rect& frame);
};

struct CustomBorderlessPanel {
    // A panel that can always become the key window.
    static std::shared_ptr<platform::Window> make(platform::WindowServer& server, const platform::Rect& frame);
};

} // namespace nuvlo
