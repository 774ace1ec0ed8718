// The activity-capture pane's state: the capture settings, the scheduler's status, the stored
// files and their clean-up, the manual controls with the progress of a processing run, and the
// models that can process captures. Made once by the settings window. No operation fails to its
// caller: each ends in the state, a status message, or a line on standard output. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ActivityCaptureModelInfo.h"
#include "Models/ActivityCaptureSettingsData.h"
#include "Models/ActivityCaptureSettingsUpdate.h"
#include "Models/ActivityProcessingProgressResponse.h"
#include "Models/ClearCapturesResponse.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Capture/WindowCaptureService.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/ActivityCapture/ActivityCaptureProcessingMode.h"
#include "Settings/ActivityCapture/ActivityCaptureStats.h"

namespace nuvlo {

class APIClient;
class CaptureEligibilityMonitor;

class ActivityCaptureSettingsViewModel : public std::enable_shared_from_this<ActivityCaptureSettingsViewModel> {
public:
    using CaptureResult = WindowCaptureService::CaptureResult;
    struct Services {
        // The monitor that holds automatic captures back while the user is idle; none hands nothing.
        std::function<CaptureEligibilityMonitor*()> eligibilityMonitor;
        // Captures the frontmost window, given the applications not to capture.
        std::function<boost::asio::awaitable<CaptureResult>(std::vector<std::string> excludedBundleIDs)> captureActiveWindow;
    };

    static constexpr runtime::Duration statusRefreshInterval = std::chrono::seconds(30);
    static constexpr runtime::Duration progressPollInterval = std::chrono::seconds(1);
    static constexpr runtime::Duration messageLifetime = std::chrono::seconds(5);

    static std::shared_ptr<ActivityCaptureSettingsViewModel> make(APIClient& client, Services services);
    ~ActivityCaptureSettingsViewModel();

    // The settings.
    bool automaticCaptureEnabled = false;
    bool startAtStartup = false;
    double captureFrequencyMinutes = 5.0;
    std::string selectedProcessingModel;
    ActivityCaptureProcessingMode processingMode = ActivityCaptureProcessingMode::realtime;
    // Only the hour and minute count.
    runtime::WallTime scheduledProcessingTime;
    std::int64_t maxFileAgeDays = 30;
    std::int64_t maxStorageMb = 500;
    bool autoCleanupEnabled = false;
    std::vector<std::string> excludedBundleIds;
    double idleThresholdSeconds = 120.0;
    double postWakeGraceSeconds = 5.0;
    std::int64_t processingMaxRecords = 0;

    // The scheduler's status.
    bool isSchedulerRunning = false;
    std::optional<runtime::WallTime> nextCaptureTime;
    std::int64_t todaysCaptures = 0;
    std::int64_t totalCapturesLast7Days = 0;
    std::int64_t totalCapturesLast30Days = 0;
    std::int64_t pendingCaptures = 0;
    std::int64_t failedCaptures = 0;
    std::int64_t skippedCaptureCount = 0;
    std::int64_t compactedCaptureCount = 0;
    std::optional<std::string> lastPolicyDecision;
    std::optional<std::string> lastPolicyDecisionTime;

    // Processing, models, storage.
    std::optional<ActivityProcessingProgressResponse> processingProgress;
    bool isCancelingProcessing = false;
    std::vector<ActivityCaptureModelInfo> availableModels;
    bool isLoadingModels = false;
    std::optional<ActivityCaptureStats> captureStats;
    bool isLoadingCaptureStats = false;
    std::int64_t retentionDays = 30;
    // Only the hour and minute count.
    runtime::WallTime cleanupTime;
    bool operationInProgress = false;
    std::optional<std::string> statusMessage;

    static const std::vector<std::int64_t> retentionDayOptions;
    static const std::vector<std::int64_t> maxStorageOptions;

    bool isViewVisible() const { return isViewVisible_; }
    // Every assignment acts: true (re)starts the 30 s status refresh, false stops it.
    void setViewVisible(bool visible);
    // Visible, and a processing run the backend is already on is followed.
    void onViewAppear();
    // Hidden; the progress poll ends too.
    void onViewDisappear();

    // The settings, the models, the file statistics, the clean-up settings and the status, all at
    // once; returns when the last has finished.
    boost::asio::awaitable<void> loadAllSettings();
    boost::asio::awaitable<void> loadActivityCaptureSettings();
    boost::asio::awaitable<void> refreshStatus();
    boost::asio::awaitable<void> loadAvailableModels();
    boost::asio::awaitable<void> loadCaptureStats();
    boost::asio::awaitable<void> loadCleanupSettings();

    // Each settings write sends only the field it changes.
    boost::asio::awaitable<void> updateAutomaticCaptureEnabled(bool enabled);
    boost::asio::awaitable<void> updateCaptureFrequencyInSeconds(std::int64_t seconds);
    boost::asio::awaitable<void> updateProcessingModel(std::string modelId);
    boost::asio::awaitable<void> updateProcessingMode(ActivityCaptureProcessingMode mode);
    boost::asio::awaitable<void> updateScheduledProcessingTime(runtime::WallTime time);
    boost::asio::awaitable<void> updateAutoCleanupEnabled(bool enabled);
    boost::asio::awaitable<void> updateProcessingMaxRecords(std::int64_t records);
    boost::asio::awaitable<void> updateIdleThresholdSeconds(double seconds);
    boost::asio::awaitable<void> updatePostWakeGraceSeconds(double seconds);
    boost::asio::awaitable<void> addExcludedBundleId(std::string bundleId);
    boost::asio::awaitable<void> removeExcludedBundleId(std::string bundleId);
    boost::asio::awaitable<void> updateExcludedBundleIds(std::vector<std::string> bundleIds);

    boost::asio::awaitable<void> updateRetentionDays(std::int64_t days);
    boost::asio::awaitable<void> updateCleanupTime(runtime::WallTime time);
    boost::asio::awaitable<void> updateMaxStorageMb(std::int64_t megabytes);
    boost::asio::awaitable<void> clearAllCaptures();

    // Captures the frontmost window, excluded applications included, and hands it to the backend.
    boost::asio::awaitable<void> triggerTestCapture();
    boost::asio::awaitable<void> processBacklogNow();
    boost::asio::awaitable<void> cancelProcessingBacklog();
    boost::asio::awaitable<void> clearBacklog();
    // Follows the run each second while visible; replaces a poll that runs.
    void startProcessingProgressPoll();

    // Shows `message`, cleared 5 s later unless another replaced it.
    void showOperationMessage(std::string message);
    // "HH:mm" of the time in the user's calendar.
    static std::string formatTimeString(runtime::WallTime time);
    // The allowed frequency (0.5, 1, 2, 5 or 10 minutes) nearest to `minutes`; ties go to the smaller.
    static double mapToValidFrequency(double minutes);

private:
    ActivityCaptureSettingsViewModel(APIClient& client, Services services);

    void applyLoadedSettings(const ActivityCaptureSettingsData& settings);
    void handThresholdsToMonitor(double idle, double grace) const;
    void setUpStatusRefreshTimer();
    void stopStatusRefreshTimer();
    boost::asio::awaitable<void> adoptActiveProcessingRunIfNeeded();
    static boost::asio::awaitable<void> refreshStatusEvery(std::weak_ptr<ActivityCaptureSettingsViewModel> weak);
    static boost::asio::awaitable<void> pollProcessingProgress(std::weak_ptr<ActivityCaptureSettingsViewModel> weak);
    boost::asio::awaitable<void> runProgressPoll();
    // The 5 s wait after which `message` goes, when the status still shows it.
    void clearMessageLater(std::string message);
    // Sends the one-field `change`; the stored settings, or none after a failure (already logged).
    boost::asio::awaitable<std::optional<ActivityCaptureSettingsData>> writeSetting(ActivityCaptureSettingsUpdate change);
    // One of the two capture thresholds: its property, its field in a change and in the stored settings.
    struct Threshold {
        double ActivityCaptureSettingsViewModel::*field;
        std::optional<double> ActivityCaptureSettingsUpdate::*key;
        double ActivityCaptureSettingsData::*stored;
        const char* success;
        const char* failure;
    };
    // Clamped at 0 and handed to the monitor at once; the old value returns after a failure.
    boost::asio::awaitable<void> updateThreshold(double seconds, Threshold threshold);
    boost::asio::awaitable<bool> writeCleanupSettings(std::int64_t days, int hour, int minute);
    static std::string cleanupResultMessage(const std::string& prefix, const ClearCapturesResponse& response);
    boost::asio::awaitable<void> finishTestCapture();

    APIClient& client_;
    Services services_;
    bool isViewVisible_ = false;
    std::optional<runtime::TaskId> statusRefreshTimer_;
    std::optional<runtime::TaskId> processingProgressPollTask_;
    // The settings and clean-up loads read after the writes under way, and again when one begins
    // while they read: a late load never undoes a write (two panes change these settings).
    LoadChangeOrder settingsOrder_;
    runtime::TaskScope tasks_{"ActivityCaptureSettingsViewModel"};
};

} // namespace nuvlo
