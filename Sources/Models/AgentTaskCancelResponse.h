// The backend's answer to cancelling an agent-task session (coded with snake-case key conversion).
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AgentTaskCancelResponse {
    bool success = false;
    std::string message;
    bool finalizedViaAgent = false;
    std::string agentTaskId;

    static constexpr auto fields()
    {
        using T = AgentTaskCancelResponse;
        return json::fields(json::required("success", &T::success),
                            json::required("message", &T::message),
                            json::required("finalizedViaAgent", &T::finalizedViaAgent),
                            json::required("agentTaskId", &T::agentTaskId));
    }
};

} // namespace nuvlo
