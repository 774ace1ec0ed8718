// The activity-capture view model: loading and writing the settings, the exclusion list, the
// status messages' lifetime, the status refresh and the progress poll, the storage and manual
// controls, and the offered models.
#include <chrono>

#include "ActivityCaptureTest.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TimeOfDay.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Model = ActivityCaptureSettingsViewModel;

class ActivityCaptureModel : public ActivityCaptureTest {
protected:
    void loadStored(const boost::json::object& changes)
    {
        backend->seedSettings(std::string(activitySettingsPath), storedActivitySettings(changes));
        finish(model->loadActivityCaptureSettings());
    }
    void answerWritesWith(int status, const boost::json::object& changes = {})
    {
        const auto body = status == 200 ? R"({"status": "success", "updated_settings": )" + storedActivitySettings(changes) + "}"
                                        : std::string(R"({"detail": "down"})");
        backend->script("PUT", std::string(activitySettingsPath), {ScriptedAnswer::json(status, body)});
    }
    std::size_t requestCount(const std::string& path) const { return requestsTo(path).size(); }
};

TEST_F(ActivityCaptureModel, LoadingMapsTheFrequencyToTheNearestAllowedOne)
{
    const std::vector<std::pair<double, double>> cases{{0.75, 0.5}, {1.5, 1}, {3, 2}, {3.5, 2}, {7.5, 5},
                                                       {8, 10},     {60, 10}, {0, 0.5}, {-2, 0.5}};
    for (const auto& [stored, shown] : cases) {
        loadStored({{"frequency_minutes", stored}});
        EXPECT_EQ(model->captureFrequencyMinutes, shown) << stored;
    }
}

TEST_F(ActivityCaptureModel, LoadingReadsTheScheduledTimeAndModeStrictly)
{
    const std::vector<std::pair<std::string, std::string>> times{
        {"7:5", "07:05"}, {"07:30:00", "01:00"}, {"0730", "01:00"}, {":30", "01:00"}, {"ab:cd", "01:00"}, {"09:05", "09:05"}};
    for (const auto& [stored, shown] : times) {
        loadStored({{"scheduled_processing_time", stored}});
        EXPECT_EQ(Model::formatTimeString(model->scheduledProcessingTime), shown) << stored;
    }
    for (const auto& [stored, mode] : std::vector<std::pair<std::string, ActivityCaptureProcessingMode>>{
             {"scheduled", ActivityCaptureProcessingMode::scheduled},
             {"Scheduled", ActivityCaptureProcessingMode::realtime},
             {"later", ActivityCaptureProcessingMode::realtime}}) {
        loadStored({{"processing_mode", stored}});
        EXPECT_EQ(model->processingMode, mode) << stored;
    }
}

TEST_F(ActivityCaptureModel, LoadingHandsTheThresholdsToTheMonitorAndAFailedLoadChangesNothing)
{
    loadStored({{"idle_threshold_seconds", nullptr}, {"post_wake_grace_seconds", nullptr},
                {"excluded_bundle_ids", boost::json::array{"org.example.Editor.Helper"}}});
    EXPECT_EQ(model->idleThresholdSeconds, 120);
    EXPECT_EQ(model->postWakeGraceSeconds, 5);
    EXPECT_EQ(monitor.defaults().idleThresholdSeconds, 120);
    EXPECT_EQ(monitor.defaults().postWakeGraceSeconds, 5);
    EXPECT_EQ(model->excludedBundleIds, std::vector<std::string>{"org.example.Editor"});

    loadStored({{"processing_model", nullptr}, {"frequency_minutes", 1}});
    EXPECT_EQ(model->selectedProcessingModel, "stored-model");
    EXPECT_EQ(model->captureFrequencyMinutes, 5);
}

TEST_F(ActivityCaptureModel, TheIdleThresholdIsClampedAtOnceAndRestoredAfterAFailure)
{
    loadStored({});
    answerWritesWith(200, {{"idle_threshold_seconds", 0}});
    finish(model->updateIdleThresholdSeconds(-5));
    EXPECT_EQ(settingsWrites().back(), (boost::json::object{{"idle_threshold_seconds", 0}}));
    EXPECT_EQ(model->idleThresholdSeconds, 0);
    EXPECT_EQ(monitor.defaults().idleThresholdSeconds, 0);
    EXPECT_EQ(model->statusMessage, "Idle capture threshold updated");

    answerWritesWith(500);
    finish(model->updateIdleThresholdSeconds(45));
    EXPECT_EQ(model->idleThresholdSeconds, 0);
    EXPECT_EQ(monitor.defaults().idleThresholdSeconds, 0);
    EXPECT_EQ(monitor.defaults().postWakeGraceSeconds, 20);
    EXPECT_EQ(model->statusMessage, "Error: Failed to update idle capture threshold");
}

TEST_F(ActivityCaptureModel, AFrequencyUpdateSendsMinutesAndNamesTheUnit)
{
    const std::vector<std::tuple<std::int64_t, double, std::string>> cases{
        {30, 0.5, "Capture frequency updated to 30 seconds"},
        {59, 59.0 / 60, "Capture frequency updated to 59 seconds"},
        {60, 1, "Capture frequency updated to 1 minutes"},
        {90, 1.5, "Capture frequency updated to 1 minutes"}};
    for (const auto& [seconds, minutes, message] : cases) {
        finish(model->updateCaptureFrequencyInSeconds(seconds));
        const auto sent = settingsWrites().back();
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.at("frequency_minutes").to_number<double>(), minutes) << seconds;
        EXPECT_EQ(model->captureFrequencyMinutes, minutes);
        EXPECT_EQ(model->statusMessage, message);
    }
}

TEST_F(ActivityCaptureModel, TheBackendsAnswerDecidesWhetherCaptureIsOn)
{
    answerWritesWith(200, {{"enabled", false}});
    finish(model->updateAutomaticCaptureEnabled(true));
    EXPECT_FALSE(model->automaticCaptureEnabled);
    EXPECT_EQ(statusItem->told, std::vector<bool>{false});
    EXPECT_EQ(model->statusMessage, "Activity capture disabled - menu item hidden");

    answerWritesWith(500);
    finish(model->updateAutomaticCaptureEnabled(true));
    EXPECT_FALSE(model->automaticCaptureEnabled);
    EXPECT_EQ(model->statusMessage, "Error: Failed to update activity capture setting");
    finish(model->updateAutomaticCaptureEnabled(false));
    EXPECT_TRUE(model->automaticCaptureEnabled);
    EXPECT_EQ(statusItem->told.size(), 1u);
}

TEST_F(ActivityCaptureModel, AnUnavailableBackendFailsAtOnceWithoutARequestOrALogLine)
{
    takeBackendDown();
    std::vector<std::string> logged;
    const auto tap = DevLogger::shared().tap([&logged](const DevLogEntry& entry) { logged.push_back(entry.text); });
    finish(model->updateCaptureFrequencyInSeconds(120));
    EXPECT_EQ(model->statusMessage, "Error: Failed to update capture frequency");
    EXPECT_TRUE(settingsWrites().empty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(ActivityCaptureModel, AFailedItemsPerRunUpdateReloadsBeforeItsError)
{
    answerWritesWith(500);
    const auto readsBefore = requestCount(std::string(activitySettingsPath));
    finish(model->updateProcessingMaxRecords(75));
    EXPECT_EQ(requestCount(std::string(activitySettingsPath)), readsBefore + 2);
    EXPECT_EQ(model->processingMaxRecords, 50);
    EXPECT_EQ(model->statusMessage, "Error: Failed to update items per run");
}

TEST_F(ActivityCaptureModel, AWriteAfterAFailedLoadSendsOnlyItsOwnField)
{
    backend->script("GET", std::string(activitySettingsPath), {ScriptedAnswer::json(500, R"({"detail": "down"})")});
    finish(model->loadActivityCaptureSettings());
    finish(model->updateCaptureFrequencyInSeconds(30));
    finish(model->updateMaxStorageMb(200));
    EXPECT_EQ(settingsWrites(), (std::vector<boost::json::object>{{{"frequency_minutes", 0.5}}, {{"max_storage_mb", 200}}}));
    EXPECT_EQ(*backend->settings(std::string(activitySettingsPath)),
              storedActivitySettings({{"frequency_minutes", 0.5}, {"max_storage_mb", 200}}));
}

TEST_F(ActivityCaptureModel, ExclusionsAreCleanedOnceAndKnownOnesAreNotSentAgain)
{
    finish(model->updateExcludedBundleIds({" org.example.Editor.Helper ", "org.example.Editor", ""}));
    EXPECT_EQ(settingsWrites().back(), (boost::json::object{{"excluded_bundle_ids", boost::json::array{"org.example.Editor"}}}));
    EXPECT_EQ(model->excludedBundleIds, std::vector<std::string>{"org.example.Editor"});
    EXPECT_EQ(model->statusMessage, "Excluded apps updated.");

    finish(model->addExcludedBundleId("org.example.Editor.Helper"));
    finish(model->addExcludedBundleId(""));
    EXPECT_EQ(settingsWrites().size(), 1u);

    backend->script("PUT", std::string(activitySettingsPath), {ScriptedAnswer::json(500, R"({"detail": "down"})")});
    finish(model->addExcludedBundleId("org.example.Mail"));
    EXPECT_EQ(model->excludedBundleIds, std::vector<std::string>{"org.example.Editor"});
    EXPECT_EQ(model->statusMessage, "Error: Failed to update excluded apps");
}

TEST_F(ActivityCaptureModel, ALongExclusionListIsCleanedInLinearTime)
{
    for (const std::size_t count : {10'000u, 100'000u}) {
        SCOPED_TRACE(count);
        // Every identifier twice, the second time as its helper's.
        std::vector<std::string> ids;
        for (std::size_t index = 0; index < count / 2; ++index)
            ids.push_back("org.example.app" + std::to_string(index));
        for (std::size_t index = 0; index < count / 2; ++index)
            ids.push_back(" org.example.app" + std::to_string(index) + ".Helper");
        const auto started = std::chrono::steady_clock::now();
        finish(model->updateExcludedBundleIds(ids));
        // The whole update, the backend's round trip included, within 5 s.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ids.resize(count / 2);
        EXPECT_EQ(model->excludedBundleIds, ids);
    }
}

TEST_F(ActivityCaptureModel, AMessageShownTwiceGoesFiveSecondsAfterTheFirstAndAScheduleErrorStays)
{
    model->showOperationMessage("Saved");
    env.fastForwardBy(2s);
    model->showOperationMessage("Saved");
    env.fastForwardBy(3s);
    EXPECT_FALSE(model->statusMessage);

    model->showOperationMessage("First");
    env.fastForwardBy(2s);
    model->showOperationMessage("Second");
    env.fastForwardBy(3s);
    EXPECT_EQ(model->statusMessage, "Second");
    env.fastForwardBy(2s);
    EXPECT_FALSE(model->statusMessage);

    answerWritesWith(500);
    finish(model->updateScheduledProcessingTime(*TimeOfDay::today(9, 5, env.clock().wallNow())));
    ASSERT_TRUE(model->statusMessage);
    EXPECT_TRUE(model->statusMessage->starts_with("Error updating scheduled processing time: ")) << *model->statusMessage;
    env.fastForwardBy(30s);
    EXPECT_TRUE(model->statusMessage);
    EXPECT_EQ(Model::formatTimeString(model->scheduledProcessingTime), "09:05");
}

TEST_F(ActivityCaptureModel, TheStatusRefreshesEveryThirtySecondsOnlyWhileVisible)
{
    const std::string status = "/activity-capture/status";
    backend->script("GET", status, {ScriptedAnswer::json(200, activityStatusAnswer({{"skipped_capture_count", 2},
                                                                                  {"next_capture_time", "2025-03-01T08:30:00+01:00"},
                                                                                  {"last_policy_decision", "idle"},
                                                                                  {"last_policy_decision_time", "08:00"}})),
                                    ScriptedAnswer::json(200, activityStatusAnswer({{"next_capture_time", "2025-03-01T08:30:00.250Z"}}))});
    model->setViewVisible(true);
    model->setViewVisible(true);
    env.fastForwardBy(29s);
    EXPECT_EQ(requestCount(status), 0u);
    env.fastForwardBy(1s);
    EXPECT_EQ(requestCount(status), 1u);
    EXPECT_EQ(model->skippedCaptureCount, 2);
    EXPECT_EQ(json::formatISO8601Date(*model->nextCaptureTime), "2025-03-01T07:30:00Z");
    env.fastForwardBy(30s);
    EXPECT_EQ(requestCount(status), 2u);
    EXPECT_EQ(model->skippedCaptureCount, 0);
    EXPECT_FALSE(model->nextCaptureTime);
    EXPECT_FALSE(model->lastPolicyDecision);
    EXPECT_EQ(model->lastPolicyDecisionTime, "08:00");

    model->onViewDisappear();
    env.fastForwardBy(120s);
    EXPECT_EQ(requestCount(status), 2u);
}

TEST_F(ActivityCaptureModel, AnActiveRunIsAdoptedOnAppearAndPolledEachSecondUntilItEnds)
{
    const std::string progress = "/activity-capture/processing/progress";
    backend->script("GET", progress, {ScriptedAnswer::json(200, activityProgress(true)), ScriptedAnswer::json(200, activityProgress(true)),
                                      ScriptedAnswer::json(200, activityProgress(false))});
    model->onViewAppear();
    env.settle();
    ASSERT_TRUE(model->processingProgress);
    EXPECT_TRUE(model->processingProgress->active);
    EXPECT_EQ(requestCount(progress), 2u);
    finish(model->cancelProcessingBacklog());
    EXPECT_TRUE(model->isCancelingProcessing);
    env.fastForwardBy(1s);
    EXPECT_EQ(requestCount(progress), 3u);
    EXPECT_EQ(requestCount("/activity-capture/status"), 2u);
    EXPECT_FALSE(model->processingProgress);
    EXPECT_FALSE(model->isCancelingProcessing);

    // A finished poll's handle stays: appearing again adopts nothing.
    backend->script("GET", progress, {ScriptedAnswer::json(200, activityProgress(true))});
    model->onViewAppear();
    env.settle();
    EXPECT_FALSE(model->processingProgress);
}

TEST_F(ActivityCaptureModel, HidingThePaneEndsThePollWithoutAMessage)
{
    backend->script("GET", "/activity-capture/processing/progress", {ScriptedAnswer::json(200, activityProgress(true))});
    backend->script("POST", "/activity-capture/processing/process-now",
                    {ScriptedAnswer::json(200, R"({"data": {"progress": )" + activityProgress(true) + "}}")});
    model->setViewVisible(true);
    finish(model->processBacklogNow());
    ASSERT_TRUE(model->processingProgress);
    model->onViewDisappear();
    env.fastForwardBy(5s);
    EXPECT_FALSE(model->processingProgress);
    EXPECT_FALSE(model->statusMessage && model->statusMessage->starts_with("Error"));
}

TEST_F(ActivityCaptureModel, ClearingSummarisesWhatWentAway)
{
    const std::string backlog = "/activity-capture/processing/clear-backlog";
    const std::vector<std::pair<std::string, std::string>> backlogs{
        {R"({"success": true, "message": "ok", "data": {"deleted_count": 7, "pending_deleted": 4, "ocr_complete_deleted": 2, "failed_deleted": 1}})",
         "Backlog deleted: 4 pending, 2 OCR complete, 1 failed (7 total)"},
        {R"({"success": true, "message": "Nothing to delete", "data": {"deleted_count": 0, "pending_deleted": 0, "ocr_complete_deleted": 0, "failed_deleted": 0}})",
         "Nothing to delete"},
        {R"({"success": false, "message": "busy"})", "Error: busy"}};
    for (const auto& [answer, message] : backlogs) {
        backend->script("POST", backlog, {ScriptedAnswer::json(200, answer)});
        finish(model->clearBacklog());
        EXPECT_EQ(model->statusMessage, message);
        EXPECT_FALSE(model->operationInProgress);
    }

    const std::string clearAll = "/api/v1/capture-management/clear-all";
    const std::vector<std::pair<std::string, std::string>> clears{
        {R"({"status": "success", "message": "", "files_deleted": 3, "space_freed_bytes": 1500000, "records_deleted": 5, "derived_entries_deleted": 2})",
         "All captures cleared: 3 files deleted, 1.5 MB freed, 5 records deleted, 2 derived entries deleted"},
        {R"({"status": "success", "message": "", "files_deleted": 3, "space_freed_bytes": 1500000, "records_deleted": 0})",
         "All captures cleared: 3 files deleted, 1.5 MB freed"},
        {R"({"status": "partial", "message": "", "files_deleted": 1, "space_freed_bytes": 10})",
         "Error: All captures cleared partially completed — Unknown cleanup error"},
        {R"({"status": "partial", "message": "", "files_deleted": 1, "space_freed_bytes": 10, "errors": ["disk busy", "later"]})",
         "Error: All captures cleared partially completed — disk busy"}};
    const auto statsBefore = requestCount("/api/v1/capture-management/stats");
    for (const auto& [answer, message] : clears) {
        backend->script("POST", clearAll, {ScriptedAnswer::json(200, answer)});
        finish(model->clearAllCaptures());
        EXPECT_EQ(model->statusMessage, message);
    }
    EXPECT_EQ(requestCount("/api/v1/capture-management/stats"), statsBefore + clears.size());
    ASSERT_TRUE(model->captureStats);
    EXPECT_EQ(model->captureStats->totalFiles, 12);
}

TEST_F(ActivityCaptureModel, ATestCaptureIgnoresTheExclusionsAndRefreshesEitherWay)
{
    finish(model->updateExcludedBundleIds({"org.example.Editor"}));
    nextCapture.success = true;
    nextCapture.imagePath = "/tmp/shot.png";
    nextCapture.appName = "Editor";
    nextCapture.windowTitle = "Draft";
    finish(model->triggerTestCapture());
    EXPECT_EQ(captureExclusions, std::vector<std::vector<std::string>>{{}});
    const auto sent = requestsTo("/capture/process");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0].body), (boost::json::object{{"image_path", "/tmp/shot.png"},
                                                               {"app_name", "Editor"},
                                                               {"window_title", "Draft"},
                                                               {"capture_type", "manual_test"}}));
    EXPECT_EQ(model->statusMessage, "Test capture completed successfully: Editor - Draft");

    nextCapture.imagePath.reset();
    const auto stats = requestCount("/api/v1/capture-management/stats");
    const auto status = requestCount("/activity-capture/status");
    finish(model->triggerTestCapture());
    EXPECT_EQ(requestsTo("/capture/process").size(), 1u);
    EXPECT_EQ(model->statusMessage, "Error: Unknown capture error");
    EXPECT_EQ(requestCount("/api/v1/capture-management/stats"), stats + 1);
    EXPECT_EQ(requestCount("/activity-capture/status"), status + 1);
    EXPECT_FALSE(model->operationInProgress);
}

TEST_F(ActivityCaptureModel, ModelsComeLocalFirstAndAnEmptySelectionTakesTheFirstLocal)
{
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, R"({"llm": {"variants": {
        "b": {"model_id": "local-beta", "name": "beta", "capabilities": ["chat", "reasoning"], "valid": true},
        "a": {"model_id": "local-alpha", "name": "Alpha", "capabilities": ["reasoning"], "valid": true},
        "x": {"model_id": "local-unchecked", "name": "Aaa", "capabilities": ["reasoning"]},
        "y": {"model_id": "local-capital", "name": "Aab", "capabilities": ["Reasoning"], "valid": true}}}})")});
    const std::string cloud = R"({"status": "success", "api_models_enabled": ENABLED, "models": [
        {"id": "api-zed", "name": "z", "display_name": "Zed", "provider": "openai", "is_api_model": true},
        {"id": "api-able", "name": "a", "display_name": "able", "provider": "anthropic", "is_api_model": true}]})";
    auto withCloud = [&cloud](const char* enabled) {
        auto text = cloud;
        text.replace(text.find("ENABLED"), 7, enabled);
        return text;
    };
    backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, withCloud("true"))});
    model->selectedProcessingModel.clear();
    finish(model->loadAvailableModels());
    std::vector<std::string> names;
    for (const auto& choice : model->availableModels)
        names.push_back(choice.displayName);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Zed", "able"}));
    EXPECT_EQ(model->selectedProcessingModel, "local-alpha");
    EXPECT_FALSE(model->isLoadingModels);

    backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, withCloud("false"))});
    finish(model->loadAvailableModels());
    EXPECT_EQ(model->availableModels.size(), 2u);

    backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(500, R"({"detail": "down"})")});
    finish(model->loadAvailableModels());
    EXPECT_EQ(model->availableModels.size(), 2u);
}

TEST_F(ActivityCaptureModel, RetentionAndCleanupTimeTakeAutoCleanupFromTheSettings)
{
    loadStored({{"auto_cleanup_enabled", false}});
    finish(model->loadCleanupSettings());
    backend->script("POST", "/api/v1/capture-management/settings",
                    {ScriptedAnswer::json(200, R"({"auto_cleanup_enabled": false, "retention_days": 0, "cleanup_hour": 3, "cleanup_minute": 15})")});
    finish(model->updateRetentionDays(0));
    auto written = requestsTo("/api/v1/capture-management/settings");
    std::erase_if(written, [](const RecordedRequest& request) { return request.method != "POST"; });
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(json::parse(written[0].body),
              (boost::json::object{{"auto_cleanup_enabled", false}, {"retention_days", 0}, {"cleanup_hour", 3}, {"cleanup_minute", 15}}));
    EXPECT_EQ(model->statusMessage, "Retention period updated to 0 days");

    finish(model->updateCleanupTime(*TimeOfDay::today(4, 45, env.clock().wallNow())));
    EXPECT_EQ(json::parse(requestsTo("/api/v1/capture-management/settings").back().body).at("cleanup_hour"), 4);
    EXPECT_EQ(model->statusMessage, "Cleanup time updated to " + TimeOfDay::shortTimeText(model->cleanupTime));
}

} // namespace
} // namespace nuvlo::testing
