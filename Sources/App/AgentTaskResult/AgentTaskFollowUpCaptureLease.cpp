#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"

namespace nuvlo {

AgentTaskFollowUpCaptureLease& AgentTaskFollowUpCaptureLease::shared()
{
    static AgentTaskFollowUpCaptureLease lease;
    return lease;
}

bool AgentTaskFollowUpCaptureLease::acquire(const std::string& owner, std::function<void()> onComplete,
                                            std::function<void()> onCancel)
{
    if (ownerID)
        return false;
    ownerID = owner;
    completeAction = std::move(onComplete);
    cancelAction = std::move(onCancel);
    return true;
}

void AgentTaskFollowUpCaptureLease::release(const std::string& owner)
{
    if (ownerID != owner)
        return;
    ownerID.reset();
    completeAction = {};
    cancelAction = {};
}

} // namespace nuvlo
