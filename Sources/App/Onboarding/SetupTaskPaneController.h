// The container of the setup assistant window: it holds the setup page and, beside it on the
// right, the pane that shows a task started from setup. Showing the first task widens the window
// to make room (within the screen's visible frame); closing the pane narrows it again. The layout
// is by frames, redone whenever the container's size changes. Main thread only.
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

class AgentTaskResultEmbeddedHost;
class SetupTaskPaneView;

class SetupTaskPaneController : public std::enable_shared_from_this<SetupTaskPaneController> {
public:
    static constexpr double preferredPaneWidth = 520;
    static constexpr double narrowestPaneWidth = 360;
    static constexpr double paneInset = 4;

    // Puts `setupContentView` into a new container filling it; the caller makes the container the
    // window's content view.
    SetupTaskPaneController(const std::shared_ptr<platform::Window>& window, std::shared_ptr<platform::View> setupContentView,
                            double minimumSetupWidth);
    ~SetupTaskPaneController();

    const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
    const std::shared_ptr<platform::View>& setupContentView() const { return setupContentView_; }
    double minimumSetupWidth() const { return minimumSetupWidth_; }
    // The window's minimum content size when the controller was made.
    platform::Size baseContentMinSize() const { return baseContentMinSize_; }
    bool isWindowCollapsed() const { return isWindowCollapsed_; }
    const std::shared_ptr<SetupTaskPaneView>& paneView() const { return paneView_; }
    const std::shared_ptr<AgentTaskResultEmbeddedHost>& host() const { return host_; }

    // False, changing nothing, without a window, while it is collapsed, without a screen or when
    // the screen leaves less than 360 points for the pane; a task while the pane is open goes to
    // its result page.
    bool show(std::string agentTaskId, std::vector<std::filesystem::path> referencePaths);
    // Told before the window collapses (true) and after it expands (false); the pane is hidden
    // meanwhile, its result page kept.
    void windowCollapseChanged(bool isCollapsed);
    // Takes the pane and its result page away, if one is shown.
    void removePane();

    // The pane's width in points, 0 without one.
    double paneWidth = 0;

private:
    void closePane();
    void layoutContainer();

    std::weak_ptr<platform::Window> window_;
    std::shared_ptr<platform::View> containerView_;
    std::shared_ptr<platform::View> setupContentView_;
    double minimumSetupWidth_ = 0;
    platform::Size baseContentMinSize_;
    bool isWindowCollapsed_ = false;
    std::shared_ptr<SetupTaskPaneView> paneView_;
    std::shared_ptr<AgentTaskResultEmbeddedHost> host_;
};

} // namespace nuvlo
