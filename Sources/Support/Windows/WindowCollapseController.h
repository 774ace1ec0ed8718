// Collapses one window to its compact size and expands it back, the compact size growing with the
// text scale. Held by the window's controller. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Geometry.h"
#include "Support/Windows/WindowChromeCollapse.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class WindowCollapseController {
public:
    // Without a provider the process-wide text scale is used.
    WindowCollapseController(const std::shared_ptr<platform::Window>& window, platform::Size compactSize,
                             platform::Size fallbackExpandedSize, std::function<double()> textScaleProvider = {});

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return isCollapsed_; }

    // For owners that collapse and expand with their own geometry: the window, the flag alone
    // and the remembered state.
    std::shared_ptr<platform::Window> window() const { return window_.lock(); }
    void markCollapsed(bool collapsed) { isCollapsed_ = collapsed; }
    std::optional<WindowChromeCollapse::State>& state() { return state_; }

private:
    void collapse(platform::Window& window);
    void expand(platform::Window& window);

    std::weak_ptr<platform::Window> window_;
    std::optional<WindowChromeCollapse::State> state_;
    platform::Size compactSize_;
    platform::Size fallbackExpandedSize_;
    std::function<double()> textScaleProvider_;
    bool isCollapsed_ = false;
};

} // namespace nuvlo
