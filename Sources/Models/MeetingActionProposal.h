// A suggested action of a meeting analysis: a task from the meeting that an agent could carry out.
// The last three fields change as the proposal is acted on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingActionProposal {
    std::string id;
    std::optional<std::int64_t> sourceActionItemIndex;
    std::optional<std::vector<std::int64_t>> sourceActionItemIndexes;
    std::string sourceTask;
    std::optional<std::string> sourceContext;
    std::optional<double> sourceTimestamp;
    std::optional<std::string> sourceSpeaker;
    std::string suggestedAgentTask;
    std::string capabilityType;
    double confidence = 0;
    std::string whyNuvloCanHelp;
    std::vector<std::string> missingInformation;
    bool requiresUserConfirmation = false;
    std::optional<std::string> executionMode;
    std::string workspaceSource;
    std::string executionStatus;
    std::optional<std::string> submittedAgentTaskId;
    std::optional<std::string> todoId;

    static constexpr auto fields()
    {
        using T = MeetingActionProposal;
        return json::fields(json::required("id", &T::id),
                            json::optional("source_action_item_index", &T::sourceActionItemIndex),
                            json::optional("source_action_item_indexes", &T::sourceActionItemIndexes),
                            json::required("source_task", &T::sourceTask),
                            json::optional("source_context", &T::sourceContext),
                            json::optional("source_timestamp", &T::sourceTimestamp),
                            json::optional("source_speaker", &T::sourceSpeaker),
                            json::required("suggested_agent_task", &T::suggestedAgentTask),
                            json::required("capability_type", &T::capabilityType),
                            json::required("confidence", &T::confidence),
                            json::required("why_nuvlo_can_help", &T::whyNuvloCanHelp),
                            json::required("missing_information", &T::missingInformation),
                            json::required("requires_user_confirmation", &T::requiresUserConfirmation),
                            json::optional("execution_mode", &T::executionMode),
                            json::required("workspace_source", &T::workspaceSource),
                            json::required("execution_status", &T::executionStatus),
                            json::optional("submitted_agent_task_id", &T::submittedAgentTaskId),
                            json::optional("todo_id", &T::todoId));
    }
};

} // namespace nuvlo
