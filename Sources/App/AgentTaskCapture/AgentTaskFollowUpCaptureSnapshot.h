// What a result window shows of a follow-up being spoken inside its task page.
#pragma once

#include <string>

namespace nuvlo {

struct AgentTaskFollowUpCaptureSnapshot {
    // The detected words joined by one blank.
    std::string words;
    float audioLevel = 0;
    // The end-of-speech seconds left while that countdown runs, otherwise 0; never negative.
    float silenceSecondsRemaining = 0;
    bool operator==(const AgentTaskFollowUpCaptureSnapshot&) const = default;
};

} // namespace nuvlo
