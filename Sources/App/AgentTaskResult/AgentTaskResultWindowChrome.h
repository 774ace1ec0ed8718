// What the result windows of their own (the widget and the detached windows) do with their
// page's resize requests and with a double click on its drag strip. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "App/AgentTaskResult/AgentTaskResultResizeRequest.h"
#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class WindowCollapseController;
class WindowFillController;

struct AgentTaskResultWindowChrome {
    static constexpr double minimumHeight = 300;

    // A floating borderless result window on every space, kept when closed and reporting its
    // visibility; `minimumSize` also bounds its content when `limitsContent`.
    static std::shared_ptr<platform::Window> makeWindow(const platform::Rect& frame, platform::Size minimumSize,
                                                        bool limitsContent);

    // Content and layout follow the page (a minimum width raises the minimum size); collapsed and
    // expanded need the collapse controller.
    static void resize(platform::Window& window, WindowCollapseController* collapse,
                       const AgentTaskResultResizeRequest& request);
    // Nothing while collapsed; otherwise the system's title-bar double-click action.
    static void doubleClick(WindowCollapseController* collapse, WindowFillController* fill);
};

} // namespace nuvlo
