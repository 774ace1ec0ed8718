#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"

namespace nuvlo {

AgentTaskFollowUpFocusRegistry& AgentTaskFollowUpFocusRegistry::shared()
{
    static AgentTaskFollowUpFocusRegistry registry;
    return registry;
}

bool AgentTaskFollowUpFocusRegistry::startFocusedFollowUp()
{
    if (!focusedOwner || !focusedOwner->isEligible || focusedOwner->agentTaskId.empty() || !focusedOwner->startFollowUp)
        return false;
    focusedOwner->startFollowUp(focusedOwner->agentTaskId);
    return true;
}

} // namespace nuvlo
