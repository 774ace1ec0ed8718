// Activity-capture management against the stand-in backend, with the lines it writes to the
// client's system log.
#include <gtest/gtest.h>

#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/Coding.h"
#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

const std::string kStatus = R"({"enabled":true,"frequency_minutes":2,"pending_captures_count":1,"failed_captures_count":0,
    "total_captures_today":5,"total_captures_last_7_days":20,"total_captures_last_30_days":80})";
const std::string kProgress = R"({"active":true,"total":10,"processed":4,"succeeded":3,"failed":1,"remaining":6,
    "cancel_requested":false,"max_records":50})";
const std::string kCleanup = R"({"auto_cleanup_enabled":true,"retention_days":14,"cleanup_hour":3,"cleanup_minute":30})";

class ActivityCaptureManagementAPITests : public SettingsAPITest {
protected:
    ActivityCaptureManagementAPITests() { markBackendAvailable(); }

    // "<level> <message>" of each line in the client's own category.
    std::vector<std::string> clientLogLines() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : log->entries())
            if (entry.category == "APIClient")
                lines.push_back(std::string(platform::logLevelName(entry.level)) + " " + entry.message);
        return lines;
    }
};

TEST_F(ActivityCaptureManagementAPITests, StatusLogsItsRequestAndItsAnswer)
{
    backend->script("GET", "/activity-capture/status",
                    {ScriptedAnswer::json(200, kStatus),
                     ScriptedAnswer::json(200, replaced(kStatus, R"("pending_captures_count":1,)"))});
    const auto status = run(fetchActivityCaptureStatus(client())).value();
    EXPECT_EQ(status.totalCapturesLast30Days, 80);
    EXPECT_FALSE(status.lastCaptureTime);
    EXPECT_FALSE(status.skippedCaptureCount);
    EXPECT_FALSE(status.lastPolicyDecision);
    const auto failed = run(fetchActivityCaptureStatus(client())).failureAs<APIError>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind(), APIError::Kind::decodingFailed);
    EXPECT_EQ(clientLogLines(), (std::vector<std::string>{
                                    "info 📤 GET request for activity capture status: /activity-capture/status",
                                    "info 📥 Received activity capture status.",
                                    "info 📤 GET request for activity capture status: /activity-capture/status",
                                    "error ❌ Failed to decode ActivityCaptureStatusResponse: pending_captures_count: No value "
                                    "associated with this key."}));
}

TEST_F(ActivityCaptureManagementAPITests, StatisticsAndCleanUpReadAndSave)
{
    backend->script("GET", "/api/v1/capture-management/stats",
                    {ScriptedAnswer::json(200, R"({"total_files":3,"total_size_bytes":3000000000,"files_last_7_days":1,
                        "size_last_7_days_bytes":10,"files_last_30_days":2,"size_last_30_days_bytes":20})")});
    backend->script("GET", "/api/v1/capture-management/settings", {ScriptedAnswer::json(200, kCleanup)});
    backend->script("POST", "/api/v1/capture-management/settings",
                    {ScriptedAnswer::json(200, kCleanup), ScriptedAnswer::json(200, R"({"auto_cleanup_enabled":true})")});
    EXPECT_EQ(run(fetchCaptureStats(client())).value().total_size_bytes, 3000000000);
    const auto cleanup = run(fetchCleanupSettings(client())).value();
    EXPECT_EQ(cleanup, (CleanupSettingsResponse{true, 14, 3, 30}));
    EXPECT_EQ(run(updateCleanupSettings(client(), false, 7, std::nullopt, std::nullopt)).value(), cleanup);
    EXPECT_TRUE(run(updateCleanupSettings(client(), true, 7, 4, 0)).failureAs<APIError>());
    const auto sent = requestsTo("/api/v1/capture-management/settings");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].body, R"({"auto_cleanup_enabled":false,"retention_days":7})");
    EXPECT_EQ(sent[2].body, R"({"auto_cleanup_enabled":true,"retention_days":7,"cleanup_hour":4,"cleanup_minute":0})");
    EXPECT_EQ(clientLogLines(), (std::vector<std::string>{
                                    "info 📤 GET request for capture stats: /api/v1/capture-management/stats",
                                    "info 📥 Received capture stats.",
                                    "info 📤 GET request for cleanup settings: /api/v1/capture-management/settings",
                                    "info 📥 Received cleanup settings.",
                                    "info 📤 POST request to update cleanup settings: /api/v1/capture-management/settings",
                                    "info 📥 Successfully updated cleanup settings.",
                                    "info 📤 POST request to update cleanup settings: /api/v1/capture-management/settings",
                                    "error ❌ Failed to decode CleanupSettingsResponse after update: retention_days: No value "
                                    "associated with this key."}));
}

TEST_F(ActivityCaptureManagementAPITests, ClearAllReportsTheBackendsMessage)
{
    constexpr const char* path = "/api/v1/capture-management/clear-all";
    backend->script("POST", path,
                    {ScriptedAnswer::json(200, R"({"status":"ok","message":"Deleted 3 files","files_deleted":3,"space_freed_bytes":9})"),
                     ScriptedAnswer::json(200, R"({"status":"ok","message":"m","files_deleted":3})")});
    const auto cleared = run(clearAllCaptures(client())).value();
    EXPECT_EQ(cleared.files_deleted, 3);
    EXPECT_FALSE(cleared.errors);
    EXPECT_EQ(run(clearAllCaptures(client())).failureAs<APIError>()->kind(), APIError::Kind::decodingFailed);
    EXPECT_EQ(requestsTo(path).at(0).body, "");
    const auto lines = clientLogLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "info 📥 Successfully cleared all captures: Deleted 3 files");
    EXPECT_EQ(lines[3], "error ❌ Failed to decode ClearCapturesResponse after clear all: space_freed_bytes: No value "
                        "associated with this key.");
}

TEST_F(ActivityCaptureManagementAPITests, ProcessingRunsFailWithTheDecodersOwnErrorAndLogNothing)
{
    backend->script("POST", "/activity-capture/processing/process-now",
                    {ScriptedAnswer::json(200, R"({"data":{"progress":)" + kProgress + "}}"), ScriptedAnswer::json(200, kProgress)});
    backend->script("GET", "/activity-capture/processing/progress",
                    {ScriptedAnswer::json(200, kProgress), ScriptedAnswer::json(200, replaced(kProgress, R"(,"max_records":50)"))});
    backend->script("POST", "/activity-capture/processing/cancel", {ScriptedAnswer::json(200, R"({"data":{"cancel_requested":false}})")});
    EXPECT_EQ(run(startActivityCaptureProcessing(client())).value().remaining, 6);
    const auto flat = run(startActivityCaptureProcessing(client())).failureAs<json::DecodingError>();
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->path().toString(), "data");
    EXPECT_EQ(run(getActivityCaptureProcessingProgress(client())).value().maxRecords, 50);
    EXPECT_TRUE(run(getActivityCaptureProcessingProgress(client())).failureAs<json::DecodingError>());
    EXPECT_FALSE(run(cancelActivityCaptureProcessing(client())).value());
    EXPECT_EQ(requestsTo("/activity-capture/processing/cancel").at(0).body, "");
    EXPECT_TRUE(clientLogLines().empty());
}

} // namespace
} // namespace nuvlo::testing
