// Turns an action proposal of a stored meeting analysis into a to-do. The keys are snake_case
// already, so the snake_case conversion of postForData leaves them as they are.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct PromoteMeetingProposalRequest {
    std::string meetingId;
    // The file name of the stored analysis.
    std::string filename;
    std::string proposalId;
    std::string sourceTask;
    std::string suggestedAgentTask;
    std::string whyNuvloCanHelp;
    std::optional<std::string> sourceContext;

    static constexpr auto fields()
    {
        using T = PromoteMeetingProposalRequest;
        return json::fields(json::required("meeting_id", &T::meetingId), json::required("filename", &T::filename),
                            json::required("proposal_id", &T::proposalId), json::required("source_task", &T::sourceTask),
                            json::required("suggested_agent_task", &T::suggestedAgentTask),
                            json::required("why_nuvlo_can_help", &T::whyNuvloCanHelp),
                            json::optional("source_context", &T::sourceContext));
    }
};

} // namespace nuvlo
