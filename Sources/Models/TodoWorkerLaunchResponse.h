// The answer to launching a worker: the to-do as it is now and the worker's agent task.
#pragma once

#include <string>

#include "Models/TodoItemDetailResponse.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TodoWorkerLaunchResponse {
    TodoItemDetailResponse item;
    std::string agentTaskId;

    static constexpr auto fields()
    {
        using T = TodoWorkerLaunchResponse;
        return json::fields(json::required("item", &T::item), json::required("agent_task_id", &T::agentTaskId));
    }
};

} // namespace nuvlo
