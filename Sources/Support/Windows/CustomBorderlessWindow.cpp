#include "Support/Windows/CustomBorderlessWindow.h"

#include "Platform/Window.h"

namespace nuvlo {

std::shared_ptr<platform::Window> CustomBorderlessWindow::make(platform::WindowServer& server,
                                                               const platform::Rect& frame)
{
    return server.makeWindow(frame, {.isPanel = false, .borderless = true, .canBecomeKey = true, .canBecomeMain = true});
}

std::shared_ptr<platform::Window> CustomBorderlessPanel::make(platform::WindowServer& server, const platform::Rect& frame)
{
    return server.makeWindow(frame, {.isPanel = true, .borderless = true, .canBecomeKey = true, .canBecomeMain = false});
}

} // namespace nuvlo
