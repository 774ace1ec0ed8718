// Fills a window to its screen's usable area and restores it, as a title-area double-click does
// when the system's double-click preference says so. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class UserDefaultsStore;
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class WindowFillController {
public:
    enum class DoubleClickAction { maximize, minimize, none };

    explicit WindowFillController(const std::shared_ptr<platform::Window>& window);

    // Fills, or restores a filled window; ignored while an animation runs.
    void toggleFill();
    bool isAnimating() const { return *animating_; }
    // A title-area double-click: nothing while collapsed, else the system's action.
    void performTitleAreaDoubleClick(bool windowIsCollapsed, const platform::UserDefaultsStore& defaults);

    // "AppleActionOnDoubleClick", then "AppleMiniaturizeOnDoubleClick".
    static DoubleClickAction systemDoubleClickAction(const platform::UserDefaultsStore& defaults);
    static DoubleClickAction actionForSetting(const std::optional<std::string>& actionOnDoubleClick,
                                              std::optional<bool> miniaturizeOnDoubleClick);
    // Within two points of the filled frame, on each of x, y, width and height.
    static bool isFilled(const platform::Rect& current, const std::optional<platform::Rect>& filled);
    // The saved frame when its centre is on some screen, else the saved frame clamped into the fallback.
    static platform::Rect restoreTarget(const platform::Rect& saved, const std::vector<platform::Rect>& visibleFrames,
                                        const platform::Rect& fallbackVisibleFrame);

private:
    void animate(platform::Window& window, const platform::Rect& frame);

    std::weak_ptr<platform::Window> window_;
    std::optional<platform::Rect> restoreFrame_;
    std::optional<platform::Rect> filledFrame_;
    // Shared with the running animation's completion, which must not keep the controller.
    std::shared_ptr<bool> animating_ = std::make_shared<bool>(false);
};

} // namespace nuvlo
