// Progress of one step of a writing-assistant session, and what became of the completion paste.
#pragma once

#include <array>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class AssistantSessionStatus { idle, running, completed, failed };

constexpr std::array<json::RawCase<AssistantSessionStatus>, 4> rawCases(AssistantSessionStatus)
{
    return {{{AssistantSessionStatus::idle, "idle"},
             {AssistantSessionStatus::running, "running"},
             {AssistantSessionStatus::completed, "completed"},
             {AssistantSessionStatus::failed, "failed"}}};
}

enum class AssistantSessionPasteOutcome {
    pasted,            // the draft went into the target application
    shown,             // automatic mode and the backend did not decide "insert": only shown
    switchedApps,      // a paste was wanted, but another application (or none) is in front
    targetUnavailable, // a paste was wanted, but the target is gone or did not come to the front
};

constexpr std::array<json::RawCase<AssistantSessionPasteOutcome>, 4> rawCases(AssistantSessionPasteOutcome)
{
    return {{{AssistantSessionPasteOutcome::pasted, "pasted"},
             {AssistantSessionPasteOutcome::shown, "shown"},
             {AssistantSessionPasteOutcome::switchedApps, "switchedApps"},
             {AssistantSessionPasteOutcome::targetUnavailable, "targetUnavailable"}}};
}

} // namespace nuvlo
