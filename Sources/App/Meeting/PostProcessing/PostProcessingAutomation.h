// Which improvements of a just-stopped recording run, in which order: re-transcription and
// analysis as the session's automation settings ask.
#pragma once

#include <string>
#include <vector>

namespace nuvlo::meeting {

struct PostProcessingAutomation {
    enum class Step { retranscribe, analyze };

    // The analysis comes first only with the timing "before".
    static std::vector<Step> plan(bool autoRetranscribe, bool autoAnalyze, const std::string& timing);
};

} // namespace nuvlo::meeting
