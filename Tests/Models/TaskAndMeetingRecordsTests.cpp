// Wire forms of the agent-task, approval and meeting-search records that their operations'
// tests do not show: what is always written, what is left out, what a wrong value does.
#include <gtest/gtest.h>

#include "Models/AgentTaskResponse.h"
#include "Models/ExecutionApprovalSettings.h"
#include "Models/MeetingHistorySearchFilters.h"
#include "Models/RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

TEST(TaskAndMeetingRecordsTests, SearchFiltersWriteEveryKeyButAbsentDates)
{
    const std::string defaults = json::encodeJSON(MeetingHistorySearchFilters{});
    EXPECT_EQ(json::parse(defaults).as_object().size(), 13u);
    EXPECT_EQ(defaults.find("startDate"), std::string::npos);
    const std::string body = R"({"queryMode":"or","name":"a","nameMode":"and","purpose":"","purposeMode":"or","participants":"",)"
                             R"("participantsMode":"and","transcript":"","transcriptMode":"and","source":"","sourceMode":"and",)"
                             R"("startDate":"2024-05-01","processing":"complete","analysis":"no_analysis"})";
    EXPECT_EQ(roundTrip<MeetingHistorySearchFilters>(body), body);
    const auto decoder = RecordDecoder::of<MeetingHistorySearchFilters>();
    EXPECT_EQ(failurePath(decoder, replaced(body, R"("queryMode":"or")", R"("queryMode":"xor")")), "queryMode");
    EXPECT_EQ(failurePath(decoder, replaced(body, R"("analysis":"no_analysis")", R"("analysis":"noAnalysis")")), "analysis");
    EXPECT_EQ(failurePath(decoder, replaced(body, R"("nameMode":"and",)")), "nameMode");
}

TEST(TaskAndMeetingRecordsTests, ApprovalSettingsWriteTheirDefaultsToo)
{
    const std::string minimal = R"({"approval_mode":"always_approve","show_full_command_in_prompt":false,"remember_choice_option":true,)"
                                R"("auto_approve_read_only":false,"block_dangerous_patterns":false,"whitelisted_count":0})";
    EXPECT_EQ(roundTrip<ExecutionApprovalSettings>(minimal),
              R"({"approval_mode":"always_approve","show_full_command_in_prompt":false,"remember_choice_option":true,)"
              R"("auto_approve_read_only":false,"model_judges_command_safety":false,"block_dangerous_patterns":false,)"
              R"("whitelisted_count":0,"safe_execution_mode":false,"approval_timeout_seconds":120,)"
              R"("timeout_behavior":"wait_forever","approval_presentation":"popup"})");
    const auto decoder = RecordDecoder::of<ExecutionApprovalSettings>();
    EXPECT_EQ(failurePath(decoder, replaced(minimal, "always_approve", "sometimes")), "approval_mode");
    EXPECT_EQ(failurePath(decoder, replaced(minimal, "}", R"(,"timeout_behavior":null})")), "<decoded>");
}

TEST(TaskAndMeetingRecordsTests, TaskResponseLeavesOutWhatIsAbsent)
{
    const std::string body = R"({"success":false,"operation":"run","confidence":0.25,"reasoning":"r","message":"m",)"
                             R"("processing_time":0,"agent_task_id":"t1","error":"boom"})";
    EXPECT_EQ(roundTrip<AgentTaskResponse>(body), body);
}

} // namespace
} // namespace nuvlo::testing
