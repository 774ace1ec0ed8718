#include "App/Meeting/Bridge/MeetingAnalysisResultDTOBuilder.h"

#include "App/Meeting/Bridge/FiniteNumber.h"
#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"
#include "Support/DateFormattingUtils.h"
#include "Support/TextChecks.h"

namespace nuvlo::meeting {

namespace {

// Each stored entry mapped by `row`; a missing list stays missing, an empty one empty.
template <class Row, class Stored, class Map>
std::optional<std::vector<Row>> analysisRows(const std::optional<std::vector<Stored>>& stored, Map row)
{
    if (!stored)
        return std::nullopt;
    std::vector<Row> rows;
    rows.reserve(stored->size());
    for (const auto& entry : *stored)
        rows.push_back(row(entry));
    return rows;
}

AnalysisModeFailureDTO failureRow(const AnalysisModeFailure& failure)
{
    return {failure.mode,    failure.category,        failure.message,
            failure.retryable, failure.refusalCategory, failure.refusalExplanation};
}

AnalysisSafetyOmissionDTO omissionRow(const AnalysisSafetyOmission& omission)
{
    return {omission.mode,
            finiteOrZero(omission.startTimestamp),
            finiteOrZero(omission.endTimestamp),
            omission.segmentCount,
            omission.provider,
            omission.refusalCategory,
            omission.refusalExplanation,
            omission.recovery};
}

ActionItemDTO actionItemRow(const ActionItem& item)
{
    return {item.id,      item.task,    item.assignedTo, item.deadline, item.priority, item.context,
            finiteOrZero(item.timestamp), item.speaker};
}

DecisionDTO decisionRow(const Decision& decision)
{
    return {decision.id,      decision.decision, decision.rationale, decision.decidedBy,
            finiteOrZero(decision.timestamp), decision.context, decision.impact};
}

QuestionAnswerDTO questionRow(const QuestionAnswer& question)
{
    return {question.id,
            question.question,
            question.answer,
            question.asker,
            question.responder,
            finiteOrZero(question.timestamp),
            question.context,
            question.resolved};
}

SentimentMomentDTO momentRow(const SentimentMoment& moment)
{
    return {moment.id, finiteOrZero(moment.timestamp), moment.description, moment.context};
}

} // namespace

MeetingAnalysisResultDTO MeetingAnalysisResultDTOBuilder::build(const MeetingAnalysisResult& result,
                                                                std::optional<std::string> filename,
                                                                std::vector<TranscriptLineDTO> transcript)
{
    MeetingAnalysisResultDTO dto;
    dto.meetingId = result.meetingId;
    dto.filename = std::move(filename);
    dto.analyzedAt = result.analyzedAt;
    dto.modelUsed = result.modelUsed;
    dto.requestedModes = result.requestedModes;
    dto.modesAnalyzed = result.modesAnalyzed;
    dto.failedModes = analysisRows<AnalysisModeFailureDTO>(result.failedModes, failureRow);
    dto.safetyOmissions = analysisRows<AnalysisSafetyOmissionDTO>(result.safetyOmissions, omissionRow);
    dto.customInstructions = result.customInstructions;
    dto.actionItems = analysisRows<ActionItemDTO>(result.actionItems, actionItemRow);
    dto.suggestedActions =
        analysisRows<MeetingActionProposalDTO>(result.suggestedActions, MeetingActionProposalDTOBuilder::storedRow);
    dto.summary = result.summary;
    dto.decisions = analysisRows<DecisionDTO>(result.decisions, decisionRow);
    dto.questionsAnswers = analysisRows<QuestionAnswerDTO>(result.questionsAnswers, questionRow);
    if (result.sentimentAnalysis)
        dto.sentimentAnalysis = sentimentDTO(*result.sentimentAnalysis);
    dto.customAnalysis = result.customAnalysis;
    dto.transcriptDuration = finiteOrZero(result.transcriptDuration);
    dto.speakerCount = result.speakerCount;
    dto.processingTime = finiteOrZero(result.processingTime);
    dto.meetingName = result.meetingName;
    dto.meetingPurpose = result.meetingPurpose;
    dto.participants = result.participants;
    dto.meetingFormattedDate = formattedMeetingDate(result.meetingStartTime, DateDisplayPreferenceStore::shared().style().get());
    dto.formattedDuration = result.formattedDuration();
    dto.formattedProcessingTime = result.formattedProcessingTime();
    if (!transcript.empty())
        dto.transcript = std::move(transcript);
    return dto;
}

std::optional<std::string> MeetingAnalysisResultDTOBuilder::formattedMeetingDate(const std::optional<std::string>& startTime,
                                                                                 DateDisplayStyle style)
{
    if (!startTime)
        return std::nullopt;
    const auto trimmed = trimmingWhiteSpace(*startTime);
    if (trimmed.empty() || !DateFormattingUtils::parseISO8601(trimmed))
        return std::nullopt;
    return DateFormattingUtils::formatTimestamp(trimmed, style);
}

SentimentAnalysisDTO MeetingAnalysisResultDTOBuilder::sentimentDTO(const SentimentAnalysis& sentiment)
{
    SentimentAnalysisDTO dto{.overallSentiment = sentiment.overallSentiment,
                             .sentimentScore = finiteOrZero(sentiment.sentimentScore),
                             .engagementLevel = sentiment.engagementLevel,
                             .speakerSentiments = std::nullopt,
                             .positiveMoments = analysisRows<SentimentMomentDTO>(sentiment.positiveMoments, momentRow),
                             .negativeMoments = analysisRows<SentimentMomentDTO>(sentiment.negativeMoments, momentRow),
                             .toneIndicators = sentiment.toneIndicators};
    if (sentiment.speakerSentiments) {
        dto.speakerSentiments.emplace();
        for (const auto& [speaker, shown] : *sentiment.speakerSentiments)
            dto.speakerSentiments->emplace(speaker,
                                           SpeakerSentimentDTO{shown.sentiment, shown.engagement, shown.keyContributions});
    }
    return dto;
}

} // namespace nuvlo::meeting
