#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"

namespace nuvlo {

void AgentTaskResultPresentationRouter::showExistingAgentTask(std::string agentTaskId,
                                                              std::optional<platform::Rect> anchorFrame)
{
    requests().push_back({std::move(agentTaskId), anchorFrame});
}

std::vector<AgentTaskResultPresentationRouter::Request>& AgentTaskResultPresentationRouter::requests()
{
    static std::vector<Request> made;
    return made;
}

} // namespace nuvlo
