// A borderless panel that closes on Command-W (and no other modifier), unless its should-close
// handler refuses.
#pragma once

#include <memory>

#include "Platform/Geometry.h"
#include "Platform/KeyEvents.h"

namespace nuvlo::platform {
class Window;
class WindowServer;
} // namespace nuvlo::platform

namespace nuvlo {

struct ClosableBorderlessPanel {
    static std::shared_ptr<platform::Window> make(platform::WindowServer& server, const platform::Rect& frame);
    // True when the event was Command-W, closed or not.
    static bool performKeyEquivalent(platform::Window& panel, const platform::KeyEvent& event);
};

} // namespace nuvlo
