#include "Support/StandInBackend/ScriptedAgentTasks.h"

#include <boost/json/object.hpp>

#include "Platform/JSON/JSONWriter.h"

namespace nuvlo::testing {

namespace {

boost::json::object scriptedTaskRecord(const std::string& id, const std::string& status, const std::optional<std::string>& message)
{
    boost::json::object record{{"id", id},         {"original_prompt", "Tidy my desktop"}, {"timestamp", "2024-05-01T10:00:00Z"},
                               {"status", status}, {"files", boost::json::array{}}};
    if (message)
        record["result_message"] = *message;
    return record;
}

} // namespace

std::string agentTaskDetailJSON(const std::string& agentTaskId, const ScriptedAgentTaskStep& step)
{
    auto detail = scriptedTaskRecord(agentTaskId, step.status, step.resultMessage);
    detail["transcribed_prompt"] = "";
    boost::json::array followUps;
    for (std::size_t index = 0; index < step.followUps.size(); ++index) {
        const auto& followUp = step.followUps[index];
        auto item = scriptedTaskRecord(agentTaskId + "-" + std::to_string(index + 1), followUp.status, followUp.resultMessage);
        item["root_task_id"] = agentTaskId;
        item["chain_sequence_number"] = index + 1;
        followUps.emplace_back(std::move(item));
    }
    detail["follow_ups"] = std::move(followUps);
    return json::write(detail);
}

void scriptAgentTaskDetails(StandInBackend& backend, const std::string& agentTaskId, const std::vector<ScriptedAgentTaskStep>& steps)
{
    std::vector<ScriptedAnswer> answers;
    for (const auto& step : steps)
        answers.push_back(ScriptedAnswer::json(200, agentTaskDetailJSON(agentTaskId, step)));
    backend.script("GET", "/api/v1/agent-tasks/" + agentTaskId, std::move(answers));
}

} // namespace nuvlo::testing
