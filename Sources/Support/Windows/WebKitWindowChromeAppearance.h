// The native side of a web window that draws its own chrome: borderless look, no shadow, clear
// and rounded content, native controls kept light, and the visibility reporter attached.
#pragma once

#include <memory>
#include <string>

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

struct WebKitWindowChromeAppearance {
    static void apply(const std::shared_ptr<platform::Window>& window);
};

// Title, release on close, moving by the background, and the visibility reporter.
void configureCustomChromeWindow(const std::shared_ptr<platform::Window>& window, std::string title,
                                 bool releasedWhenClosed);

} // namespace nuvlo
