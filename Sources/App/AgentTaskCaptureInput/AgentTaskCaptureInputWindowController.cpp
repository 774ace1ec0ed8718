#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"

#include <utility>

namespace nuvlo {

std::weak_ptr<AgentTaskCaptureInputWindowController>& AgentTaskCaptureInputWindowController::activeController()
{
    static std::weak_ptr<AgentTaskCaptureInputWindowController> active;
    return active;
}

bool AgentTaskCaptureInputWindowController::consumeBackendAcknowledgment(runtime::TimePoint now)
{
    auto controller = activeController().lock();
    if (!controller)
        return false;
    const auto deadline = std::exchange(controller->acknowledgementDeadline, std::nullopt);
    return deadline && now <= *deadline;
}

void AgentTaskCaptureInputWindowController::show(std::optional<std::string> agentTaskId)
{
    agentTaskId_ = std::move(agentTaskId);
    if (!viewModel)
        viewModel = AgentTaskCaptureViewModel::make(AgentTaskCaptureViewModel::applicationServices());
    std::weak_ptr<AgentTaskCaptureInputWindowController> weak = weak_from_this();
    viewModel->onCaptureCanceled = [weak] {
        if (auto controller = weak.lock())
            controller->isShowing_ = false;
    };
    isShowing_ = true;
    activeController() = weak_from_this();
    viewModel->isCapturing.set(true);
}

void AgentTaskCaptureInputWindowController::cancelActiveCapture()
{
    if (!viewModel || viewModel->hasCompleted)
        return;
    viewModel->hasCompleted = true;
    viewModel->stopCapture(false);
    viewModel->statusMessage.set("Canceled");
    if (viewModel->onCaptureCanceled)
        viewModel->onCaptureCanceled();
}

void AgentTaskCaptureInputWindowController::dismissAfterBackendRejection(runtime::TimePoint now)
{
    const auto deadline = std::exchange(acknowledgementDeadline, std::nullopt);
    if (!deadline || now > *deadline)
        return;
    backendToldWidgetClosed_ = true;
    cancelActiveCapture();
}

} // namespace nuvlo
