// Which improvements of a just-stopped recording run, in which order: re-transcription and
// analysis as the session's automation settings ask; and which model improves the transcript.
#pragma once

#include <string>
#include <vector>

namespace nuvlo::meeting {

struct PostProcessingAutomation {
    enum class Step { retranscribe, analyze };

    // The analysis comes first only with the timing "before".
    static std::vector<Step> plan(bool autoRetranscribe, bool autoAnalyze, const std::string& timing);
    // The session's model, trimmed, when it is not blank; else the configured one, trimmed.
    static std::string executionModel(const std::string& configuredModelID, const std::string& sessionModel);
};

} // namespace nuvlo::meeting
