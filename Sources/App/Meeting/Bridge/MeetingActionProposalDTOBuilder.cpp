#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"

#include <string>

#include "App/Meeting/Bridge/FiniteNumber.h"

namespace nuvlo::meeting {

namespace {

std::optional<std::string> proposalEntry(const MeetingActionProposalStore::TextById& entries, const std::string& id)
{
    const auto found = entries.find(id);
    return found == entries.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

MeetingActionProposalDTO MeetingActionProposalDTOBuilder::storedRow(const MeetingActionProposal& proposal)
{
    return {.id = proposal.id,
            .sourceActionItemIndex = proposal.sourceActionItemIndex,
            .sourceActionItemIndexes = proposal.sourceActionItemIndexes,
            .sourceTask = proposal.sourceTask,
            .sourceContext = proposal.sourceContext,
            .sourceTimestamp = finiteOrAbsent(proposal.sourceTimestamp),
            .sourceSpeaker = proposal.sourceSpeaker,
            .suggestedAgentTask = proposal.suggestedAgentTask,
            .capabilityType = proposal.capabilityType,
            .confidence = finiteOrZero(proposal.confidence),
            .whyNuvloCanHelp = proposal.whyNuvloCanHelp,
            .missingInformation = proposal.missingInformation,
            .requiresUserConfirmation = proposal.requiresUserConfirmation,
            .executionMode = proposal.executionMode,
            .workspaceSource = proposal.workspaceSource,
            .executionStatus = proposal.executionStatus,
            .submittedAgentTaskId = proposal.submittedAgentTaskId,
            .todoId = proposal.todoId,
            .todoStatus = std::nullopt,
            .lastError = std::nullopt,
            .isEditingDraft = false,
            .draftPrompt = proposal.suggestedAgentTask,
            .liveAgentStatus = std::nullopt};
}

std::vector<MeetingActionProposalDTO> MeetingActionProposalDTOBuilder::rows(const MeetingActionProposalStore* store)
{
    std::vector<MeetingActionProposalDTO> shown;
    if (!store)
        return shown;
    shown.reserve(store->proposals().size());
    for (const auto& proposal : store->proposals())
        shown.push_back(row(proposal, *store));
    return shown;
}

MeetingActionProposalDTO MeetingActionProposalDTOBuilder::row(const MeetingActionProposal& proposal,
                                                              const MeetingActionProposalStore& store)
{
    auto dto = storedRow(proposal);
    dto.executionStatus = store.effectiveStatus(proposal);
    dto.submittedAgentTaskId = proposalEntry(store.submittedTaskIds.get(), proposal.id);
    dto.todoId = proposalEntry(store.todoIds.get(), proposal.id);
    dto.todoStatus = proposalEntry(store.todoStatuses.get(), proposal.id);
    dto.lastError = proposalEntry(store.errors.get(), proposal.id);
    dto.isEditingDraft = store.editingIds.get().contains(proposal.id);
    dto.draftPrompt = store.effectiveDraft(proposal);
    const auto& live = store.liveStatuses.get();
    if (const auto found = live.find(proposal.id); found != live.end())
        dto.liveAgentStatus = std::string(json::rawText(found->second));
    return dto;
}

MeetingActionProposal MeetingActionProposalDTOBuilder::stored(const MeetingActionProposalDTO& row)
{
    return {.id = row.id,
            .sourceActionItemIndex = row.sourceActionItemIndex,
            .sourceActionItemIndexes = row.sourceActionItemIndexes,
            .sourceTask = row.sourceTask,
            .sourceContext = row.sourceContext,
            .sourceTimestamp = row.sourceTimestamp,
            .sourceSpeaker = row.sourceSpeaker,
            .suggestedAgentTask = row.suggestedAgentTask,
            .capabilityType = row.capabilityType,
            .confidence = row.confidence,
            .whyNuvloCanHelp = row.whyNuvloCanHelp,
            .missingInformation = row.missingInformation,
            .requiresUserConfirmation = row.requiresUserConfirmation,
            .executionMode = row.executionMode,
            .workspaceSource = row.workspaceSource,
            .executionStatus = row.executionStatus,
            .submittedAgentTaskId = row.submittedAgentTaskId,
            .todoId = row.todoId};
}

} // namespace nuvlo::meeting
