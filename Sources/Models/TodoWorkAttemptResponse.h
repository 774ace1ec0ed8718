// One worker run of a to-do: the agent task that works on it and its state.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TodoWorkAttemptResponse {
    std::string agentTaskId;
    std::string status;

    static constexpr auto fields()
    {
        using T = TodoWorkAttemptResponse;
        return json::fields(json::required("agent_task_id", &T::agentTaskId), json::required("status", &T::status));
    }
};

} // namespace nuvlo
