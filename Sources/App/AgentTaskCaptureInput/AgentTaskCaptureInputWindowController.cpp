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
        viewModel = std::make_shared<AgentTaskCaptureViewModel>();
    isShowing_ = true;
    activeController() = weak_from_this();
}

} // namespace nuvlo
