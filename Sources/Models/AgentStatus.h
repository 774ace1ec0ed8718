// The live status of an agent task as the meeting features show it.
#pragma once

#include <array>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class AgentStatus { capturing, routing, processing, awaitingInput, completed, failed };

constexpr std::array<json::RawCase<AgentStatus>, 6> rawCases(AgentStatus)
{
    return {{{AgentStatus::capturing, "capturing"},
             {AgentStatus::routing, "routing"},
             {AgentStatus::processing, "processing"},
             {AgentStatus::awaitingInput, "awaiting_user_input"},
             {AgentStatus::completed, "completed"},
             {AgentStatus::failed, "failed"}}};
}

} // namespace nuvlo
