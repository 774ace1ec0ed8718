// The window of a standalone preview page: the result windows' chrome, centred, the page filling
// it with a drag strip along its header. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
class WebView;
} // namespace nuvlo::platform

namespace nuvlo {

class WindowDragAreaView;

struct StandalonePreviewWindow {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<WindowDragAreaView> dragArea;

    static StandalonePreviewWindow make(platform::Size size, platform::Size minimumSize, const std::string& title,
                                        const std::shared_ptr<platform::WebView>& page);
};

} // namespace nuvlo
