// What a result surface reports of its focused row.
#pragma once

#include <optional>
#include <string>

namespace nuvlo {

struct AgentTaskFocusedRow {
    std::optional<std::string> agentTaskId;
    bool isProcessing = false;
    bool hasResult = false;
    bool supportsFollowUp = false;
};

} // namespace nuvlo
