#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"

namespace nuvlo {

AgentTaskFollowUpCaptureLease& AgentTaskFollowUpCaptureLease::shared()
{
    static AgentTaskFollowUpCaptureLease lease;
    return lease;
}

} // namespace nuvlo
