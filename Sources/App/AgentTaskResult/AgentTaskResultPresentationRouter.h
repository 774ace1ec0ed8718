// Shows an existing agent task on the visible result surface. Until the result widget and the
// board can open a task by id, each request is kept in order so that they can take it up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace nuvlo {

struct AgentTaskResultPresentationRouter {
    struct Request {
        std::string agentTaskId;
        std::optional<platform::Rect> anchorFrame;
        bool operator==(const Request&) const = default;
    };

    // Never fails.
    static void showExistingAgentTask(std::string agentTaskId, std::optional<platform::Rect> anchorFrame = std::nullopt);
    // The requests made so far, oldest first.
    static std::vector<Request>& requests();
};

} // namespace nuvlo
