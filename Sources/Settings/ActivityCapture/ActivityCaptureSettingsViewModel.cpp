#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"

#include <cmath>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <fmt/format.h>

#include "Platform/JSON/InternetDate.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/Capture/CaptureEligibilityMonitor.h"
#include "Services/Settings/ActivityCaptureSettingsAPI.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/TimeOfDay.h"

namespace nuvlo {

namespace {

runtime::WallTime activityWallNow() { return runtime::Runtime::current().clock().wallNow(); }

runtime::WallTime todayOrNow(int hour, int minute)
{
    const auto now = activityWallNow();
    return TimeOfDay::today(hour, minute, now).value_or(now);
}

// None after a failure (already logged).
boost::asio::awaitable<std::optional<ActivityCaptureSettingsData>> readActivityCaptureSettings(APIClient& client)
{
    try {
        co_return co_await getActivityCaptureSettings(client);
    } catch (const std::exception& error) {
        debugPrint("Failed to load activity capture settings: " + LogRedactor::text(error.what()));
    }
    co_return std::nullopt;
}

} // namespace

const std::vector<std::int64_t> ActivityCaptureSettingsViewModel::retentionDayOptions{0, 7, 14, 30, 60, 90, 180, 365};
const std::vector<std::int64_t> ActivityCaptureSettingsViewModel::maxStorageOptions{50, 100, 200, 500, 1000, 2000, 5000};

std::shared_ptr<ActivityCaptureSettingsViewModel> ActivityCaptureSettingsViewModel::make(APIClient& client, Services services)
{
    return std::shared_ptr<ActivityCaptureSettingsViewModel>(new ActivityCaptureSettingsViewModel(client, std::move(services)));
}

ActivityCaptureSettingsViewModel::ActivityCaptureSettingsViewModel(APIClient& client, Services services)
    : scheduledProcessingTime(activityWallNow())
    , cleanupTime(scheduledProcessingTime)
    , client_(client)
    , services_(std::move(services))
{
}

ActivityCaptureSettingsViewModel::~ActivityCaptureSettingsViewModel() = default;

void ActivityCaptureSettingsViewModel::setViewVisible(bool visible)
{
    isViewVisible_ = visible;
    if (visible)
        setUpStatusRefreshTimer();
    else
        stopStatusRefreshTimer();
}

void ActivityCaptureSettingsViewModel::setUpStatusRefreshTimer()
{
    stopStatusRefreshTimer();
    statusRefreshTimer_ = tasks_.spawn("status refresh timer", refreshStatusEvery(weak_from_this()));
}

void ActivityCaptureSettingsViewModel::stopStatusRefreshTimer()
{
    if (statusRefreshTimer_)
        tasks_.cancel(*statusRefreshTimer_);
    statusRefreshTimer_.reset();
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::refreshStatusEvery(std::weak_ptr<ActivityCaptureSettingsViewModel> weak)
{
    while (co_await runtime::sleepFor(statusRefreshInterval)) {
        const auto self = weak.lock();
        if (!self)
            co_return;
        // Each firing refreshes on its own, so a slow answer never delays the next firing.
        self->tasks_.spawn("status refresh", [](std::shared_ptr<ActivityCaptureSettingsViewModel> model) -> boost::asio::awaitable<void> {
            co_await model->refreshStatus();
        }(self));
    }
}

void ActivityCaptureSettingsViewModel::onViewAppear()
{
    setViewVisible(true);
    tasks_.spawn("adopt processing run", [](std::shared_ptr<ActivityCaptureSettingsViewModel> model) -> boost::asio::awaitable<void> {
        co_await model->adoptActiveProcessingRunIfNeeded();
    }(shared_from_this()));
}

void ActivityCaptureSettingsViewModel::onViewDisappear()
{
    setViewVisible(false);
    if (processingProgressPollTask_)
        tasks_.cancel(*processingProgressPollTask_);
    processingProgressPollTask_.reset();
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::loadAllSettings()
{
    using namespace boost::asio::experimental::awaitable_operators;
    auto settings = loadActivityCaptureSettings();
    auto models = loadAvailableModels();
    auto stats = loadCaptureStats();
    auto cleanup = loadCleanupSettings();
    auto status = refreshStatus();
    co_await (std::move(settings) && std::move(models) && std::move(stats) && std::move(cleanup) && std::move(status));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::loadActivityCaptureSettings()
{
    std::function<boost::asio::awaitable<std::optional<ActivityCaptureSettingsData>>()> read = [this] {
        return readActivityCaptureSettings(client_);
    };
    auto loading = settingsOrder_.load(std::move(read));
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    applyLoadedSettings(*loaded);
    handThresholdsToMonitor(idleThresholdSeconds, postWakeGraceSeconds);
}

void ActivityCaptureSettingsViewModel::applyLoadedSettings(const ActivityCaptureSettingsData& settings)
{
    automaticCaptureEnabled = settings.activityCaptureEnabled;
    startAtStartup = settings.startAtStartup;
    excludedBundleIds.clear();
    for (const auto& id : settings.excludedBundleIds)
        excludedBundleIds.push_back(audio::AudioAppNameResolver::parentBundleID(id));
    captureFrequencyMinutes = mapToValidFrequency(settings.frequencyMinutes);
    selectedProcessingModel = settings.processingModel;
    processingMode = processingModeFromText(settings.processingMode);
    processingMaxRecords = settings.processingMaxRecords;
    const auto pieces = TimeOfDay::parseHourMinute(settings.scheduledProcessingTime).value_or(TimeOfDay::HourMinute{1, 0});
    scheduledProcessingTime = todayOrNow(pieces.hour, pieces.minute);
    maxFileAgeDays = settings.maxFileAgeDays;
    maxStorageMb = settings.maxStorageMb;
    autoCleanupEnabled = settings.autoCleanupEnabled;
    idleThresholdSeconds = settings.idleThresholdSeconds;
    postWakeGraceSeconds = settings.postWakeGraceSeconds;
}

void ActivityCaptureSettingsViewModel::handThresholdsToMonitor(double idle, double grace) const
{
    auto* monitor = services_.eligibilityMonitor ? services_.eligibilityMonitor() : nullptr;
    if (!monitor)
        return;
    auto defaults = monitor->defaults();
    defaults.idleThresholdSeconds = std::max(idle, 0.0);
    defaults.postWakeGraceSeconds = std::max(grace, 0.0);
    monitor->setDefaults(defaults);
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::refreshStatus()
{
    std::optional<ActivityCaptureStatusResponse> status;
    try {
        status = co_await fetchActivityCaptureStatus(client_);
    } catch (const std::exception& error) {
        if (!runtime::isCancellation(std::current_exception()))
            debugPrint("Failed to refresh status: " + LogRedactor::text(error.what()));
        co_return;
    }
    isSchedulerRunning = status->enabled;
    todaysCaptures = status->totalCapturesToday;
    totalCapturesLast7Days = status->totalCapturesLast7Days;
    totalCapturesLast30Days = status->totalCapturesLast30Days;
    pendingCaptures = status->pendingCapturesCount;
    failedCaptures = status->failedCapturesCount;
    if (status->nextCaptureTime) {
        const auto parsed = json::parseInternetDate(*status->nextCaptureTime, json::FractionalSeconds::refused);
        nextCaptureTime = parsed ? parsed->timePoint() : std::nullopt;
    }
    skippedCaptureCount = status->skippedCaptureCount.value_or(0);
    compactedCaptureCount = status->compactedCaptureCount.value_or(0);
    lastPolicyDecision = status->lastPolicyDecision;
    if (status->lastPolicyDecisionTime)
        lastPolicyDecisionTime = status->lastPolicyDecisionTime;
}

void ActivityCaptureSettingsViewModel::showOperationMessage(std::string message)
{
    statusMessage = message;
    clearMessageLater(std::move(message));
}

void ActivityCaptureSettingsViewModel::clearMessageLater(std::string message)
{
    tasks_.spawn("clear status message",
                 [](std::weak_ptr<ActivityCaptureSettingsViewModel> weak, std::string shown) -> boost::asio::awaitable<void> {
                     if (!co_await runtime::sleepFor(messageLifetime))
                         co_return;
                     if (const auto self = weak.lock(); self && self->statusMessage == shown)
                         self->statusMessage.reset();
                 }(weak_from_this(), std::move(message)));
}

std::string ActivityCaptureSettingsViewModel::formatTimeString(runtime::WallTime time)
{
    const auto parts = TimeOfDay::of(time);
    return fmt::format("{:02d}:{:02d}", parts ? parts->hour : 1, parts ? parts->minute : 0);
}

double ActivityCaptureSettingsViewModel::mapToValidFrequency(double minutes)
{
    double pick = 0.5;
    for (const double candidate : {1.0, 2.0, 5.0, 10.0})
        if (std::abs(candidate - minutes) < std::abs(pick - minutes))
            pick = candidate;
    return pick;
}

} // namespace nuvlo
