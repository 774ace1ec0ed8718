// The agent-task result widget's controller, as far as others read its focused row.
#pragma once

#include <optional>
#include <string>

namespace nuvlo {

class AgentTaskResultWidgetController {
public:
    // The focused row of a result page.
    struct FocusedRowState {
        std::optional<std::string> agentTaskId;
        bool isProcessing = false;
        bool hasResult = false;
        bool supportsFollowUp = false;
    };
};

} // namespace nuvlo
