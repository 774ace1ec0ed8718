// The container of the setup assistant window: it holds the setup page and, beside it, the pane
// that shows a task started from setup. Until that pane is built, each request to show a task is
// kept and reported as not shown, so the task opens elsewhere. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class View;
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class SetupTaskPaneController {
public:
    struct Request {
        std::string agentTaskId;
        std::vector<std::filesystem::path> referencePaths;
        bool operator==(const Request&) const = default;
    };

    // Puts `setupContentView` into a new container filling it; the caller makes the container the
    // window's content view.
    SetupTaskPaneController(const std::shared_ptr<platform::Window>& window, std::shared_ptr<platform::View> setupContentView,
                            double minimumSetupWidth);

    const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
    const std::shared_ptr<platform::View>& setupContentView() const { return setupContentView_; }
    double minimumSetupWidth() const { return minimumSetupWidth_; }
    // The window's minimum content size when the controller was made.
    platform::Size baseContentMinSize() const { return baseContentMinSize_; }
    bool isWindowCollapsed() const { return isWindowCollapsed_; }

    // Whether the pane was shown with the task.
    bool show(std::string agentTaskId, std::vector<std::filesystem::path> referencePaths);
    // Told before the window collapses (true) and after it expands (false).
    void windowCollapseChanged(bool isCollapsed);
    // Takes the pane away, if one is shown.
    void removePane();

    // The pane's width in points, 0 without one.
    double paneWidth = 0;
    std::vector<Request> requests;

private:
    std::weak_ptr<platform::Window> window_;
    std::shared_ptr<platform::View> containerView_;
    std::shared_ptr<platform::View> setupContentView_;
    double minimumSetupWidth_ = 0;
    platform::Size baseContentMinSize_;
    bool isWindowCollapsed_ = false;
};

} // namespace nuvlo
