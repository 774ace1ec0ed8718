#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"

#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/Onboarding/SetupTaskPaneController.h"

namespace nuvlo {

namespace {

AgentTaskResultPresentationRouter::Presenter& installedPresenter()
{
    static AgentTaskResultPresentationRouter::Presenter installed;
    return installed;
}

} // namespace

bool AgentTaskResultPresentationRouter::installNewAgentFromSetup(const std::string& agentTaskId,
                                                                 std::optional<std::string> initialAgentTask,
                                                                 SetupTaskPaneController* paneController)
{
    if (paneController && paneController->show(agentTaskId, {}))
        return true;
    if (const auto host = AgentTaskResultPresentationCoordinator::shared().boardTarget()) {
        host->dispatchOrQueueWebCommand({AgentTaskResultPendingWebCommand::Register{agentTaskId, {}}});
        return true;
    }
    AgentTaskResultWidgetController::sharedOrMake()->show(AgentTaskResultWidgetController::Placement::topRightInset(),
                                                           false, agentTaskId, true, std::move(initialAgentTask), {});
    return false;
}

void AgentTaskResultPresentationRouter::showExistingAgentTask(std::string agentTaskId,
                                                              std::optional<platform::Rect> anchorFrame)
{
    if (const auto present = installedPresenter()) {
        present({std::move(agentTaskId), anchorFrame});
        return;
    }
    if (const auto host = AgentTaskResultPresentationCoordinator::shared().boardTarget()) {
        host->dispatchOrQueueWebCommand({AgentTaskResultPendingWebCommand::ShowExisting{std::move(agentTaskId)}});
        return;
    }
    AgentTaskResultWidgetController::showExistingAgentTask(agentTaskId, anchorFrame);
}

void AgentTaskResultPresentationRouter::installPresenter(Presenter presenter) { installedPresenter() = std::move(presenter); }

} // namespace nuvlo
