// The proposal rows of the meeting pages, from a stored analysis or from the live proposal store.
#pragma once

#include <vector>

#include "App/Meeting/Analysis/MeetingActionProposalStore.h"
#include "App/Meeting/Bridge/MeetingActionProposalDTO.h"
#include "Models/MeetingActionProposal.h"

namespace nuvlo::meeting {

struct MeetingActionProposalDTOBuilder {
    // The row as stored: not being edited, its suggestion as the draft, no live state.
    static MeetingActionProposalDTO storedRow(const MeetingActionProposal& proposal);
    // One row per proposal of the store, in its order, with the store's state; none without a store.
    static std::vector<MeetingActionProposalDTO> rows(const MeetingActionProposalStore* store);
    static MeetingActionProposalDTO row(const MeetingActionProposal& proposal, const MeetingActionProposalStore& store);
    // The stored proposal a row was made from.
    static MeetingActionProposal stored(const MeetingActionProposalDTO& row);
};

} // namespace nuvlo::meeting
