// The agent-task capture panel's controller, as far as others open it, find it and settle the
// backend's acknowledgement it may wait for.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "Platform/Runtime/Clock.h"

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
    bool isShowing() const { return isShowing_; }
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
    bool isShowing_ = false;
    bool backendToldWidgetClosed_ = false;
    std::optional<std::string> agentTaskId_;
};

} // namespace nuvlo
