// One analysis run of a meeting as the backend stores it, with the two display texts of its times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/ActionItem.h"
#include "Models/AnalysisModeFailure.h"
#include "Models/AnalysisSafetyOmission.h"
#include "Models/Decision.h"
#include "Models/MeetingActionProposal.h"
#include "Models/QuestionAnswer.h"
#include "Models/SentimentAnalysis.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingAnalysisResult {
    std::optional<std::string> meetingId;
    std::string analyzedAt;
    std::string modelUsed;
    std::optional<std::vector<std::string>> requestedModes;
    std::vector<std::string> modesAnalyzed;
    std::optional<std::vector<AnalysisModeFailure>> failedModes;
    std::optional<std::vector<AnalysisSafetyOmission>> safetyOmissions;
    std::optional<std::string> customInstructions;
    std::optional<std::vector<ActionItem>> actionItems;
    std::optional<std::vector<MeetingActionProposal>> suggestedActions;
    std::optional<std::string> summary;
    std::optional<std::vector<Decision>> decisions;
    std::optional<std::vector<QuestionAnswer>> questionsAnswers;
    std::optional<SentimentAnalysis> sentimentAnalysis;
    std::optional<std::string> customAnalysis;
    double transcriptDuration = 0;
    std::int64_t speakerCount = 0;
    double processingTime = 0;
    std::optional<std::string> meetingName;
    std::optional<std::string> meetingPurpose;
    std::optional<std::vector<std::string>> participants;
    std::optional<std::string> meetingStartTime;

    // "<m>m <s>s" of the whole seconds, both keeping the sign ("0m 45s", "-1m -30s"); "—" when
    // the duration is no finite number of 64-bit seconds.
    std::string formattedDuration() const;
    // "%.1fs" below 60 seconds, else as the duration.
    std::string formattedProcessingTime() const;

    static constexpr auto fields()
    {
        using T = MeetingAnalysisResult;
        return json::fields(
            json::optional("meeting_id", &T::meetingId), json::required("analyzed_at", &T::analyzedAt),
            json::required("model_used", &T::modelUsed), json::optional("requested_modes", &T::requestedModes),
            json::required("modes_analyzed", &T::modesAnalyzed), json::optional("failed_modes", &T::failedModes),
            json::optional("safety_omissions", &T::safetyOmissions),
            json::optional("custom_instructions", &T::customInstructions),
            json::optional("action_items", &T::actionItems), json::optional("suggested_actions", &T::suggestedActions),
            json::optional("summary", &T::summary), json::optional("decisions", &T::decisions),
            json::optional("questions_answers", &T::questionsAnswers),
            json::optional("sentiment_analysis", &T::sentimentAnalysis),
            json::optional("custom_analysis", &T::customAnalysis),
            json::required("transcript_duration", &T::transcriptDuration),
            json::required("speaker_count", &T::speakerCount), json::required("processing_time", &T::processingTime),
            json::optional("meeting_name", &T::meetingName), json::optional("meeting_purpose", &T::meetingPurpose),
            json::optional("participants", &T::participants),
            json::optional("meeting_start_time", &T::meetingStartTime));
    }
};

} // namespace nuvlo
