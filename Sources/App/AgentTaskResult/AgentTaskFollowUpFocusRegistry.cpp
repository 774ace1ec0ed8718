#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"

namespace nuvlo {

AgentTaskFollowUpFocusRegistry& AgentTaskFollowUpFocusRegistry::shared()
{
    static AgentTaskFollowUpFocusRegistry registry;
    return registry;
}

void AgentTaskFollowUpFocusRegistry::registerOwner(const std::string& ownerID,
                                                   std::function<void(const std::string&)> start)
{
    owners[ownerID] = Owner{std::nullopt, false, false, {}, std::move(start)};
}

void AgentTaskFollowUpFocusRegistry::updateStatus(const std::string& ownerID, std::optional<std::string> agentTaskId,
                                                  bool supportsFollowUp, bool isProcessing)
{
    const auto found = owners.find(ownerID);
    if (found == owners.end())
        return;
    found->second.agentTaskId = std::move(agentTaskId);
    found->second.supportsFollowUp = supportsFollowUp;
    found->second.isProcessing = isProcessing;
}

void AgentTaskFollowUpFocusRegistry::claimFocus(const std::string& ownerID)
{
    if (owners.contains(ownerID))
        keyOwnerID = ownerID;
}

void AgentTaskFollowUpFocusRegistry::resignFocus(const std::string& ownerID)
{
    if (keyOwnerID == ownerID)
        keyOwnerID.reset();
}

void AgentTaskFollowUpFocusRegistry::setHostWindowKeyProbe(const std::string& ownerID, std::function<bool()> probe)
{
    if (const auto found = owners.find(ownerID); found != owners.end())
        found->second.isHostWindowKey = std::move(probe);
}

void AgentTaskFollowUpFocusRegistry::unregisterOwner(const std::string& ownerID)
{
    owners.erase(ownerID);
    resignFocus(ownerID);
}

bool AgentTaskFollowUpFocusRegistry::startFocusedFollowUp()
{
    const Owner* chosen = nullptr;
    if (const auto key = keyOwnerID ? owners.find(*keyOwnerID) : owners.end(); key != owners.end()) {
        chosen = &key->second;
    } else {
        for (const auto& [id, owner] : owners)
            if (owner.isHostWindowKey && owner.isHostWindowKey()) {
                chosen = &owner;
                break;
            }
    }
    if (!chosen || !chosen->supportsFollowUp || chosen->isProcessing || !chosen->agentTaskId ||
        chosen->agentTaskId->empty() || !chosen->start)
        return false;
    // A copy: starting may change the registry.
    const auto start = chosen->start;
    const auto taskId = *chosen->agentTaskId;
    start(taskId);
    return true;
}

} // namespace nuvlo
