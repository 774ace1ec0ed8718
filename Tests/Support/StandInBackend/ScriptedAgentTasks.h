// Agent-task details as the backend reports them while a task runs, scripted per task id: one
// detail per poll, in order, the last repeating.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

struct ScriptedAgentTaskStep {
    struct FollowUp {
        std::string status{};
        std::optional<std::string> resultMessage{};
    };
    std::string status{};
    std::optional<std::string> resultMessage{};
    std::vector<FollowUp> followUps{};
};

// GET "/api/v1/agent-tasks/<id>".
std::string agentTaskDetailJSON(const std::string& agentTaskId, const ScriptedAgentTaskStep& step);
void scriptAgentTaskDetails(StandInBackend& backend, const std::string& agentTaskId, const std::vector<ScriptedAgentTaskStep>& steps);

} // namespace nuvlo::testing
