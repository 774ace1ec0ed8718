// One action proposal row of the meeting pages: the stored proposal with the live state of its
// row (status, to-do, draft, agent task).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingActionProposalDTO {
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
    // "proposed", "submitting", "starting", "added_to_todos", "submitted", "completed", "failed",
    // "dismissed", or what the backend holds.
    std::string executionStatus;
    std::optional<std::string> submittedAgentTaskId;
    std::optional<std::string> todoId;
    std::optional<std::string> todoStatus;
    std::optional<std::string> lastError;
    bool isEditingDraft = false;
    std::string draftPrompt;
    std::optional<std::string> liveAgentStatus;

    bool operator==(const MeetingActionProposalDTO&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingActionProposalDTO;
        return json::fields(
            json::required("id", &T::id), json::optional("sourceActionItemIndex", &T::sourceActionItemIndex),
            json::optional("sourceActionItemIndexes", &T::sourceActionItemIndexes),
            json::required("sourceTask", &T::sourceTask), json::optional("sourceContext", &T::sourceContext),
            json::optional("sourceTimestamp", &T::sourceTimestamp), json::optional("sourceSpeaker", &T::sourceSpeaker),
            json::required("suggestedAgentTask", &T::suggestedAgentTask),
            json::required("capabilityType", &T::capabilityType), json::required("confidence", &T::confidence),
            json::required("whyNuvloCanHelp", &T::whyNuvloCanHelp),
            json::required("missingInformation", &T::missingInformation),
            json::required("requiresUserConfirmation", &T::requiresUserConfirmation),
            json::optional("executionMode", &T::executionMode), json::required("workspaceSource", &T::workspaceSource),
            json::required("executionStatus", &T::executionStatus),
            json::optional("submittedAgentTaskId", &T::submittedAgentTaskId), json::optional("todoId", &T::todoId),
            json::optional("todoStatus", &T::todoStatus), json::optional("lastError", &T::lastError),
            json::required("isEditingDraft", &T::isEditingDraft), json::required("draftPrompt", &T::draftPrompt),
            json::optional("liveAgentStatus", &T::liveAgentStatus));
    }
};

} // namespace nuvlo::meeting
