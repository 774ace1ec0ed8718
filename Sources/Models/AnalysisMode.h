// The ways the backend can analyse a meeting, in the order they are listed.
#pragma once

#include <array>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class AnalysisMode { actionItems, suggestedActions, summary, decisions, questions, sentiment, custom };

constexpr std::array<json::RawCase<AnalysisMode>, 7> rawCases(AnalysisMode)
{
    using M = AnalysisMode;
    return {{{M::actionItems, "action_items"},
             {M::suggestedActions, "suggested_actions"},
             {M::summary, "summary"},
             {M::decisions, "decisions"},
             {M::questions, "questions"},
             {M::sentiment, "sentiment"},
             {M::custom, "custom"}}};
}

} // namespace nuvlo
