// The progress label the meeting pages show for a post-processing message.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct PostProcessingProgressMath {
    // A "Re-transcribing…" message as "Re-transcribing", or "Re-transcribing — source i of n" for
    // two or more sources; any other message unchanged.
    static std::string progressLabel(const std::string& message, int sourceIndex, int sourceTotal);
};

} // namespace nuvlo::meeting
