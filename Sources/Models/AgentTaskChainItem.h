// One follow-up step of an agent-task chain, as listed inside the task's detail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/AgentTaskFileRef.h"
#include "Models/AgentTaskTimestamp.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AgentTaskChainItem {
    std::string id;
    std::string originalPrompt;
    AgentTaskTimestamp timestamp;
    std::string status;
    std::optional<std::string> resultMessage;
    std::vector<AgentTaskFileRef> files;
    std::optional<std::string> rootTaskId;
    std::optional<std::string> previousTaskId;
    std::int64_t chainSequenceNumber = 0;

    static constexpr auto fields()
    {
        using T = AgentTaskChainItem;
        return json::fields(json::required("id", &T::id), json::required("original_prompt", &T::originalPrompt),
                            json::required("timestamp", &T::timestamp), json::required("status", &T::status),
                            json::optional("result_message", &T::resultMessage), json::required("files", &T::files),
                            json::optional("root_task_id", &T::rootTaskId),
                            json::optional("previous_task_id", &T::previousTaskId),
                            json::required("chain_sequence_number", &T::chainSequenceNumber));
    }
};

} // namespace nuvlo
