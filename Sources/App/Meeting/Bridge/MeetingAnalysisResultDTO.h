// A stored meeting analysis as the meeting pages show it: its texts and lists with their display
// texts, and the transcript lines of the analysed meeting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/ActionItemDTO.h"
#include "App/Meeting/Bridge/AnalysisModeFailureDTO.h"
#include "App/Meeting/Bridge/AnalysisSafetyOmissionDTO.h"
#include "App/Meeting/Bridge/DecisionDTO.h"
#include "App/Meeting/Bridge/MeetingActionProposalDTO.h"
#include "App/Meeting/Bridge/QuestionAnswerDTO.h"
#include "App/Meeting/Bridge/SentimentAnalysisDTO.h"
#include "App/Meeting/Bridge/TranscriptLineDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingAnalysisResultDTO {
    std::optional<std::string> meetingId;
    std::optional<std::string> filename;
    std::string analyzedAt;
    std::string modelUsed;
    std::optional<std::vector<std::string>> requestedModes;
    std::vector<std::string> modesAnalyzed;
    std::optional<std::vector<AnalysisModeFailureDTO>> failedModes;
    std::optional<std::vector<AnalysisSafetyOmissionDTO>> safetyOmissions;
    std::optional<std::string> customInstructions;
    std::optional<std::vector<ActionItemDTO>> actionItems;
    std::optional<std::vector<MeetingActionProposalDTO>> suggestedActions;
    std::optional<std::string> summary;
    std::optional<std::vector<DecisionDTO>> decisions;
    std::optional<std::vector<QuestionAnswerDTO>> questionsAnswers;
    std::optional<SentimentAnalysisDTO> sentimentAnalysis;
    std::optional<std::string> customAnalysis;
    double transcriptDuration = 0;
    std::int64_t speakerCount = 0;
    double processingTime = 0;
    std::optional<std::string> meetingName;
    std::optional<std::string> meetingPurpose;
    std::optional<std::vector<std::string>> participants;
    std::optional<std::string> meetingFormattedDate;
    std::string formattedDuration;
    std::string formattedProcessingTime;
    std::optional<std::vector<TranscriptLineDTO>> transcript;

    bool operator==(const MeetingAnalysisResultDTO&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingAnalysisResultDTO;
        return json::fields(
            json::optional("meetingId", &T::meetingId), json::optional("filename", &T::filename),
            json::required("analyzedAt", &T::analyzedAt), json::required("modelUsed", &T::modelUsed),
            json::optional("requestedModes", &T::requestedModes), json::required("modesAnalyzed", &T::modesAnalyzed),
            json::optional("failedModes", &T::failedModes), json::optional("safetyOmissions", &T::safetyOmissions),
            json::optional("customInstructions", &T::customInstructions),
            json::optional("actionItems", &T::actionItems), json::optional("suggestedActions", &T::suggestedActions),
            json::optional("summary", &T::summary), json::optional("decisions", &T::decisions),
            json::optional("questionsAnswers", &T::questionsAnswers),
            json::optional("sentimentAnalysis", &T::sentimentAnalysis),
            json::optional("customAnalysis", &T::customAnalysis),
            json::required("transcriptDuration", &T::transcriptDuration),
            json::required("speakerCount", &T::speakerCount), json::required("processingTime", &T::processingTime),
            json::optional("meetingName", &T::meetingName), json::optional("meetingPurpose", &T::meetingPurpose),
            json::optional("participants", &T::participants),
            json::optional("meetingFormattedDate", &T::meetingFormattedDate),
            json::required("formattedDuration", &T::formattedDuration),
            json::required("formattedProcessingTime", &T::formattedProcessingTime),
            json::optional("transcript", &T::transcript));
    }
};

} // namespace nuvlo::meeting
