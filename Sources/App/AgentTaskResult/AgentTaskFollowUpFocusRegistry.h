// The result windows that can start a follow-up, what each one's page focuses, and which has the
// key window: the agent-task hot key continues that one's chain. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace nuvlo {

class AgentTaskFollowUpFocusRegistry {
public:
    struct Owner {
        std::optional<std::string> agentTaskId;
        bool supportsFollowUp = false;
        bool isProcessing = false;
        // For hosts inside another window: whether that window is key. None for hosts that
        // claim and resign the focus themselves.
        std::function<bool()> isHostWindowKey;
        // Starts the owner's follow-up capture for the task id.
        std::function<void(const std::string&)> start;
    };

    static AgentTaskFollowUpFocusRegistry& shared();

    // Replaces any entry of the id with one that focuses nothing yet.
    void registerOwner(const std::string& ownerID, std::function<void(const std::string&)> start);
    // The rest change only a registered entry.
    void updateStatus(const std::string& ownerID, std::optional<std::string> agentTaskId, bool supportsFollowUp,
                      bool isProcessing);
    void claimFocus(const std::string& ownerID);
    void resignFocus(const std::string& ownerID);
    void setHostWindowKeyProbe(const std::string& ownerID, std::function<bool()> probe);
    void unregisterOwner(const std::string& ownerID);

    // The key owner decides alone; without one, the first owner whose probe answers true. It
    // starts only a finished task that takes follow-ups.
    bool startFocusedFollowUp();

    std::map<std::string, Owner> owners;
    std::optional<std::string> keyOwnerID;
};

} // namespace nuvlo
