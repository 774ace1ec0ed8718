// An analysis result as the meeting pages show it: the stored result with its display texts,
// the lines beside it and the meeting details completed from the session.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/TranscriptLineDTO.h"
#include "Models/MeetingAnalysisResult.h"

namespace nuvlo::meeting {

struct MeetingAnalysisResultDTO {
    MeetingAnalysisResult result;
    std::optional<std::string> meetingId;
    std::optional<std::string> filename;
    std::vector<TranscriptLineDTO> transcript;
    std::string formattedDuration;
    std::string formattedProcessingTime;
    std::optional<std::string> meetingName;
    std::optional<std::string> meetingPurpose;
    std::optional<std::vector<std::string>> participants;
    std::optional<std::string> meetingFormattedDate;
};

} // namespace nuvlo::meeting
