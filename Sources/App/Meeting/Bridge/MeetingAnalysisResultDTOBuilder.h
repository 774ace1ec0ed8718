// Turns a stored analysis result into what the meeting pages show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::meeting {

struct MeetingAnalysisResultDTOBuilder {
    static MeetingAnalysisResultDTO build(const MeetingAnalysisResult& result, std::optional<std::string> filename,
                                          std::vector<TranscriptLineDTO> transcript);
    // The start time in `style`; none when it is missing, blank or no timestamp.
    static std::optional<std::string> formattedMeetingDate(const std::optional<std::string>& startTime,
                                                           DateDisplayStyle style);
};

} // namespace nuvlo::meeting
