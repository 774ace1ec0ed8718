#include "App/Meeting/Bridge/MeetingAnalysisResultDTOBuilder.h"

#include "Support/DateFormattingUtils.h"

namespace nuvlo::meeting {

MeetingAnalysisResultDTO MeetingAnalysisResultDTOBuilder::build(const MeetingAnalysisResult& result,
                                                                std::optional<std::string> filename,
                                                                std::vector<TranscriptLineDTO> transcript)
{
    MeetingAnalysisResultDTO dto;
    dto.result = result;
    dto.meetingId = result.meetingId;
    dto.filename = std::move(filename);
    dto.transcript = std::move(transcript);
    dto.formattedDuration = result.formattedDuration();
    dto.formattedProcessingTime = result.formattedProcessingTime();
    dto.meetingName = result.meetingName;
    dto.meetingPurpose = result.meetingPurpose;
    dto.participants = result.participants;
    dto.meetingFormattedDate = formattedMeetingDate(result.meetingStartTime, DateDisplayPreferenceStore::shared().style().get());
    return dto;
}

std::optional<std::string> MeetingAnalysisResultDTOBuilder::formattedMeetingDate(const std::optional<std::string>& startTime,
                                                                                 DateDisplayStyle style)
{
    if (!startTime || !DateFormattingUtils::parseISO8601(*startTime))
        return std::nullopt;
    return DateFormattingUtils::formatTimestamp(*startTime, style);
}

} // namespace nuvlo::meeting
