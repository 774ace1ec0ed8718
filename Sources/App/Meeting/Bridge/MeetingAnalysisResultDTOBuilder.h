// Turns a stored analysis result into what the meeting pages show. Numbers that are not finite
// are written as 0, so the record can always be sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"
#include "Models/MeetingAnalysisResult.h"
#include "Models/SentimentAnalysis.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::meeting {

struct MeetingAnalysisResultDTOBuilder {
    static MeetingAnalysisResultDTO build(const MeetingAnalysisResult& result, std::optional<std::string> filename,
                                          std::vector<TranscriptLineDTO> transcript);
    // The start time in `style`; none when it is missing, blank or no timestamp.
    static std::optional<std::string> formattedMeetingDate(const std::optional<std::string>& startTime,
                                                           DateDisplayStyle style);

private:
    static SentimentAnalysisDTO sentimentDTO(const SentimentAnalysis& sentiment);
};

} // namespace nuvlo::meeting
