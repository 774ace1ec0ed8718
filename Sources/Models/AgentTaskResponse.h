// The backend's answer to a submitted agent task.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AgentTaskResponse {
    bool success = false;
    std::string operation;
    double confidence = 0;
    std::string reasoning;
    std::string message;
    double processingTime = 0;
    std::string agentTaskId;
    std::optional<std::string> data;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = AgentTaskResponse;
        return json::fields(json::required("success", &T::success), json::required("operation", &T::operation),
                            json::required("confidence", &T::confidence), json::required("reasoning", &T::reasoning),
                            json::required("message", &T::message),
                            json::required("processing_time", &T::processingTime),
                            json::required("agent_task_id", &T::agentTaskId), json::optional("data", &T::data),
                            json::optional("error", &T::error));
    }
};

} // namespace nuvlo
