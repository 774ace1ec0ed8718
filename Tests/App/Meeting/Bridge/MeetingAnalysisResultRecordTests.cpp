// A stored analysis as the meeting pages receive it, and the proposal rows it and the proposal
// store give.
#include <cmath>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"
#include "App/Meeting/Bridge/MeetingAnalysisResultDTOBuilder.h"
#include "Platform/JSON/Coding.h"
#include "Support/DateFormattingUtils.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingActionProposalDTOBuilder;
using meeting::MeetingAnalysisResultDTOBuilder;

const char* const kStoredAnalysis =
    R"({"meeting_id":"m1","analyzed_at":"2024-05-01T10:00:00Z","model_used":"a-b-7b-chat","modes_analyzed":["summary"],)"
    R"("transcript_duration":59.9,"speaker_count":2,"processing_time":59.96,"meeting_start_time":"  2024-05-01T09:00:00Z\n",)"
    R"("action_items":[],"decisions":[{"decision":"Ship","timestamp":4,"context":"c"}],)"
    R"("sentiment_analysis":{"overall_sentiment":"calm","sentiment_score":0.5,"engagement_level":"high",)"
    R"("speaker_sentiments":{"Ann":{"sentiment":"ok","engagement":"low","key_contributions":"k"}},"negative_moments":[]},)"
    R"("suggested_actions":[{"id":"p1","source_task":"Send notes","suggested_agent_task":"Draft the notes",)"
    R"("capability_type":"email","confidence":0.9,"why_nuvlo_can_help":"w","missing_information":[],)"
    R"("requires_user_confirmation":true,"workspace_source":"none","execution_status":"proposed","todo_id":"t9"}]})";

boost::json::object encodedResult(const meeting::MeetingAnalysisResultDTO& dto)
{
    return boost::json::parse(json::encodeJSON(dto)).as_object();
}

class MeetingAnalysisResultRecord : public RuntimeTest {};

TEST_F(MeetingAnalysisResultRecord, AStoredResultKeepsMissingListsOutAndEmptyOnesEmpty)
{
    const auto stored = json::decodeJSON<MeetingAnalysisResult>(kStoredAnalysis);
    const auto dto = MeetingAnalysisResultDTOBuilder::build(stored, "a.json", {});
    const auto encoded = encodedResult(dto);
    for (const auto* absent : {"transcript", "failedModes", "safetyOmissions", "questionsAnswers", "summary",
                               "requestedModes", "customAnalysis"})
        EXPECT_FALSE(encoded.contains(absent)) << absent;
    EXPECT_EQ(encoded.at("actionItems"), boost::json::array());
    EXPECT_EQ(encoded.at("filename"), boost::json::parse(R"("a.json")"));
    EXPECT_EQ(dto.formattedDuration, "0m 59s");
    EXPECT_EQ(dto.formattedProcessingTime, "60.0s");
    EXPECT_EQ(dto.decisions->at(0).id, stored.decisions->at(0).id);
    EXPECT_EQ(dto.decisions->at(0).id.size(), 36u);
    const auto& sentiment = encoded.at("sentimentAnalysis").as_object();
    EXPECT_FALSE(sentiment.contains("positiveMoments"));
    EXPECT_EQ(sentiment.at("negativeMoments"), boost::json::array());
    EXPECT_EQ(sentiment.at("speakerSentiments"),
              boost::json::parse(R"({"Ann":{"sentiment":"ok","engagement":"low","keyContributions":"k"}})"));
    EXPECT_EQ(json::decodeJSON<meeting::MeetingAnalysisResultDTO>(json::encodeJSON(dto)), dto);

    meeting::TranscriptLineDTO line;
    line.id = "L";
    EXPECT_EQ(MeetingAnalysisResultDTOBuilder::build(stored, std::nullopt, {line}).transcript->size(), 1u);
}

TEST_F(MeetingAnalysisResultRecord, SuggestedActionsAreRowsAsStoredWithTheSuggestionAsDraft)
{
    const auto dto = MeetingAnalysisResultDTOBuilder::build(json::decodeJSON<MeetingAnalysisResult>(kStoredAnalysis),
                                                            std::nullopt, {});
    const auto row = boost::json::parse(json::encodeJSON(dto.suggestedActions->at(0))).as_object();
    EXPECT_EQ(row.at("isEditingDraft"), false);
    EXPECT_EQ(row.at("draftPrompt"), boost::json::parse(R"("Draft the notes")"));
    EXPECT_EQ(row.at("todoId"), boost::json::parse(R"("t9")"));
    for (const auto* absent : {"todoStatus", "lastError", "liveAgentStatus", "submittedAgentTaskId"})
        EXPECT_FALSE(row.contains(absent)) << absent;
    const auto back = MeetingActionProposalDTOBuilder::stored(dto.suggestedActions->at(0));
    EXPECT_EQ(MeetingActionProposalDTOBuilder::storedRow(back), dto.suggestedActions->at(0));
}

TEST_F(MeetingAnalysisResultRecord, MeetingDatesNeedAParsableStartAndFollowTheStyle)
{
    EXPECT_EQ(MeetingAnalysisResultDTOBuilder::formattedMeetingDate(" 2024-05-01T09:00:00Z\n", DateDisplayStyle::absolute),
              DateFormattingUtils::formatTimestamp("2024-05-01T09:00:00Z", DateDisplayStyle::absolute));
    for (const std::optional<std::string>& start : {std::optional<std::string>{}, std::optional<std::string>{"   "},
                                                   std::optional<std::string>{"soon"}})
        EXPECT_FALSE(MeetingAnalysisResultDTOBuilder::formattedMeetingDate(start, DateDisplayStyle::relative));
}

TEST_F(MeetingAnalysisResultRecord, NumbersThatAreNotFiniteAreSentAsZero)
{
    auto stored = json::decodeJSON<MeetingAnalysisResult>(kStoredAnalysis);
    stored.processingTime = std::nan("");
    stored.decisions->at(0).timestamp = INFINITY;
    stored.suggestedActions->at(0).sourceTimestamp = std::nan("");
    const auto dto = MeetingAnalysisResultDTOBuilder::build(stored, std::nullopt, {});
    const auto encoded = encodedResult(dto);
    EXPECT_EQ(encoded.at("processingTime"), 0);
    EXPECT_EQ(encoded.at("formattedProcessingTime"), boost::json::parse(R"("—")"));
    EXPECT_EQ(encoded.at("decisions").as_array()[0].at("timestamp"), 0);
    EXPECT_FALSE(encoded.at("suggestedActions").as_array()[0].as_object().contains("sourceTimestamp"));
}

} // namespace
} // namespace nuvlo::testing
