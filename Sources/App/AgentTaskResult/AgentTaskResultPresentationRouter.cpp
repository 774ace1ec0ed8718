#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"

namespace nuvlo {

namespace {

AgentTaskResultPresentationRouter::Presenter& presenter()
{
    static AgentTaskResultPresentationRouter::Presenter installed;
    return installed;
}

} // namespace

void AgentTaskResultPresentationRouter::showExistingAgentTask(std::string agentTaskId,
                                                              std::optional<platform::Rect> anchorFrame)
{
    if (const auto present = presenter())
        present({std::move(agentTaskId), anchorFrame});
}

void AgentTaskResultPresentationRouter::installPresenter(Presenter installed) { presenter() = std::move(installed); }

} // namespace nuvlo
