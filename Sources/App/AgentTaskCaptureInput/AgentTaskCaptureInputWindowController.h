// The agent-task capture panel's controller: it opens the floating panel at the top right of the
// screen under the pointer, sizes it to what the page and the model ask for within the screen,
// collapses it to its header in text mode, settles the backend's acknowledgement it may wait for
// and tells the backend once when the panel goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo::platform {
class Window;
enum class WindowEvent;
}

namespace nuvlo {

class AgentTaskCaptureInputWindowController : public std::enable_shared_from_this<AgentTaskCaptureInputWindowController> {
public:
    // The panel's controller while one exists.
    static std::weak_ptr<AgentTaskCaptureInputWindowController>& activeController();

    // True when the active controller waited for an acknowledgement due at or after `now`; the
    // deadline is cleared in every case. False without an active controller or a deadline.
    static bool consumeBackendAcknowledgment(runtime::TimePoint now);

    // Shows the panel for `agentTaskId` (a new task when none), which starts a voice capture, and
    // makes it the active controller. A cancelled capture closes the panel.
    void show(std::optional<std::string> agentTaskId);
    // The panel while it is up.
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }

    // A size in unscaled page points, from the page or the model: scaled by the text scale (never
    // below 1), at least the mode's minimum (and, in text mode, the user's own size), at most the
    // screen's visible area less 20-point margins; the top edge stays. Kept for after a collapse.
    void resizeWindow(platform::Size requested);
    // Text mode only: folds the panel to its header, or brings back the size it had.
    void applyWindowCollapse(bool collapsed);
    // The page's header height, from which the collapsed height follows.
    void setCaptureHeaderExtent(double height) { captureHeaderExtent_ = height; }
    // The scaled minimum of voice (160 × 206) or text mode (280 × 235).
    static platform::Size minimumSize(bool textEntryMode);
    bool isShowing() const { return isShowing_; }
    // Takes the panel down without touching its capture. The first time, unless a refusal came
    // first, the backend's socket hears that the widget closed.
    void hideWithoutCanceling();
    // The socket frame saying the widget closed at `secondsSince1970`; without "agent_task_id"
    // when the id is absent or empty.
    static std::string widgetClosedNotice(const std::optional<std::string>& agentTaskId, double secondsSince1970);
    // Unless the capture has completed: marks it completed, stops it without its audio, shows
    // "Canceled" and tells the model.
    void cancelActiveCapture();
    // Reads and clears the acknowledgement wait; only when one was armed and `now` is not past it:
    // the backend counts as told that the panel closed, and a capture not yet completed is cancelled.
    void dismissAfterBackendRejection(runtime::TimePoint now);
    bool backendToldWidgetClosed() const { return backendToldWidgetClosed_; }
    const std::optional<std::string>& agentTaskId() const { return agentTaskId_; }

    std::shared_ptr<AgentTaskCaptureViewModel> viewModel;
    // When set, the backend's acknowledgement is awaited until then.
    std::optional<runtime::TimePoint> acknowledgementDeadline;

private:
    void makePanel();
    void positionPanel();
    void followPanel(platform::WindowEvent event);
    platform::Rect visibleArea(platform::Size requested) const;

    std::shared_ptr<platform::Window> panel_;
    std::optional<WindowCollapseController> collapse_;
    std::vector<runtime::Subscription> subscriptions_;
    std::optional<platform::Rect> lastCaptureWidgetFrame_;
    std::optional<platform::Size> userExpandedSize_;
    bool isApplyingProgrammaticResize_ = false;
    std::uint64_t programmaticResizeGeneration_ = 0;
    double captureHeaderExtent_ = 36;
    std::optional<platform::Size> collapseTransitionTargetSize_;
    std::optional<platform::Size> expandedSizeBeforeCollapse_;
    std::optional<platform::Size> userExpandedSizeBeforeCollapse_;
    bool hasPendingResizeWhileCollapsed_ = false;
    bool isShowing_ = false;
    bool backendToldWidgetClosed_ = false;
    std::optional<std::string> agentTaskId_;
};

} // namespace nuvlo
