// The window of the small web panels that float in the screen's bottom-right corner (scheduled
// runs, detected meetings): borderless, non-activating and clear, placed under the pointer's
// screen. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo::MiniPanelWindow {

// A floating panel of `size` at the origin, with the reveal reporter the pages expect.
std::shared_ptr<platform::Window> make(platform::Size size, const std::string& title);

// `margin` in from the bottom-right of the visible frame of the screen under the pointer, else the
// main screen's; false, leaving the panel where it is, without any screen.
bool placeBottomRight(platform::Window& panel, double margin);

} // namespace nuvlo::MiniPanelWindow
