// One line of an agent task's streamed (newline-delimited JSON) answer; every field may be absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AgentTaskStreamingChunk {
    std::optional<std::string> stage;
    std::optional<std::string> operation;
    std::optional<std::string> agentTask;
    std::optional<std::string> suggestion_token;
    std::optional<std::string> suggestion_partial;
    std::optional<std::string> summary_token;
    std::optional<std::string> summary_partial;
    std::optional<std::vector<std::string>> activities;
    std::optional<bool> complete;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = AgentTaskStreamingChunk;
        return json::fields(json::optional("stage", &T::stage), json::optional("operation", &T::operation),
                            json::optional("agent_task", &T::agentTask),
                            json::optional("suggestion_token", &T::suggestion_token),
                            json::optional("suggestion_partial", &T::suggestion_partial),
                            json::optional("summary_token", &T::summary_token),
                            json::optional("summary_partial", &T::summary_partial),
                            json::optional("activities", &T::activities), json::optional("complete", &T::complete),
                            json::optional("error", &T::error));
    }
};

} // namespace nuvlo
