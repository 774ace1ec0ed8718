// The result windows that can start a follow-up, and which of them has the focus.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nuvlo {

class AgentTaskFollowUpFocusRegistry {
public:
    struct Owner {
        std::string agentTaskId;
        bool isEligible = false;
        // Starts the owner's follow-up capture for the task id.
        std::function<void(const std::string&)> startFollowUp;
    };

    static AgentTaskFollowUpFocusRegistry& shared();

    // The registered owner that has the focus; none when no result window has it.
    std::optional<Owner> focusedOwner;

    // Starts the focused owner's follow-up when it is eligible and has a task id.
    bool startFocusedFollowUp();
};

} // namespace nuvlo
