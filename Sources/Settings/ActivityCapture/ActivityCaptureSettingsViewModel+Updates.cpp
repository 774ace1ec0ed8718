// The settings writes. Each sends only its own field: the backend takes partial bodies, so a write
// after a failed load never stores the defaults over the other settings, and two writes in flight
// never undo each other.
#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/Settings/ActivityCaptureSettingsAPI.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"
#include "Settings/ActivityCapture/ActivityCaptureStatusItem.h"
#include "Support/Installed.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

// Trimmed of blanks and line ends, reduced to the parent application's identifier, empty ones
// dropped, repeats dropped (the first stays).
std::vector<std::string> cleanedExclusions(std::vector<std::string> bundleIds)
{
    std::vector<std::string> cleaned;
    std::unordered_set<std::string> seen;
    for (const auto& id : bundleIds) {
        auto parent = audio::AudioAppNameResolver::parentBundleID(std::string(trimmingWhiteSpace(id)));
        if (!parent.empty() && seen.insert(parent).second)
            cleaned.push_back(std::move(parent));
    }
    return cleaned;
}

} // namespace

boost::asio::awaitable<std::optional<ActivityCaptureSettingsData>>
ActivityCaptureSettingsViewModel::writeSetting(ActivityCaptureSettingsUpdate change)
{
    const auto writing = settingsOrder_.beginChange();
    try {
        co_return co_await updateActivityCaptureSettings(client_, std::move(change));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateAutomaticCaptureEnabled(bool enabled)
{
    ActivityCaptureSettingsUpdate change;
    change.enabled = enabled;
    const auto stored = co_await writeSetting(std::move(change));
    if (!stored) {
        showOperationMessage("Error: Failed to update activity capture setting");
        automaticCaptureEnabled = !enabled;
        co_return;
    }
    automaticCaptureEnabled = stored->activityCaptureEnabled;
    Installed<ActivityCaptureStatusItem>::get()->updateActivityCaptureEnabledState(automaticCaptureEnabled);
    showOperationMessage(automaticCaptureEnabled ? "Activity capture enabled - menu item now available"
                                                 : "Activity capture disabled - menu item hidden");
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateCaptureFrequencyInSeconds(std::int64_t seconds)
{
    const double minutes = double(seconds) / 60.0;
    ActivityCaptureSettingsUpdate change;
    change.frequencyMinutes = minutes;
    if (!co_await writeSetting(std::move(change))) {
        showOperationMessage("Error: Failed to update capture frequency");
        co_return;
    }
    captureFrequencyMinutes = minutes;
    showOperationMessage(seconds > 59 ? fmt::format("Capture frequency updated to {} minutes", seconds / 60)
                                      : fmt::format("Capture frequency updated to {} seconds", seconds));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateProcessingModel(std::string modelId)
{
    ActivityCaptureSettingsUpdate change;
    change.processingModel = std::move(modelId);
    const auto stored = co_await writeSetting(std::move(change));
    if (!stored) {
        showOperationMessage("Error: Failed to update processing model");
        co_return;
    }
    selectedProcessingModel = stored->processingModel;
    showOperationMessage("Processing model updated");
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateProcessingMode(ActivityCaptureProcessingMode mode)
{
    ActivityCaptureSettingsUpdate change;
    change.processingMode = std::string(json::rawText(mode));
    const auto stored = co_await writeSetting(std::move(change));
    if (!stored) {
        showOperationMessage("Error: Failed to update processing mode");
        co_return;
    }
    processingMode = processingModeFromText(stored->processingMode);
    showOperationMessage("Processing mode updated");
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateScheduledProcessingTime(runtime::WallTime time)
{
    scheduledProcessingTime = time;
    ActivityCaptureSettingsUpdate change;
    change.scheduledProcessingTime = formatTimeString(time);
    const auto writing = settingsOrder_.beginChange();
    try {
        co_await updateActivityCaptureSettings(client_, std::move(change));
    } catch (const std::exception& error) {
        // Stays until another message replaces it.
        statusMessage = std::string("Error updating scheduled processing time: ") + error.what();
        co_return;
    }
    showOperationMessage("Scheduled processing time updated");
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateAutoCleanupEnabled(bool enabled)
{
    ActivityCaptureSettingsUpdate change;
    change.autoCleanupEnabled = enabled;
    if (!co_await writeSetting(std::move(change))) {
        showOperationMessage("Error: Failed to update auto cleanup setting");
        co_return;
    }
    autoCleanupEnabled = enabled;
    showOperationMessage(enabled ? "Auto cleanup enabled" : "Auto cleanup disabled");
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateProcessingMaxRecords(std::int64_t records)
{
    ActivityCaptureSettingsUpdate change;
    change.processingMaxRecords = records;
    const auto stored = co_await writeSetting(std::move(change));
    if (!stored) {
        co_await loadActivityCaptureSettings();
        showOperationMessage("Error: Failed to update items per run");
        co_return;
    }
    processingMaxRecords = stored->processingMaxRecords;
    showOperationMessage("Items per run updated");
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateIdleThresholdSeconds(double seconds)
{
    const Threshold idle{&ActivityCaptureSettingsViewModel::idleThresholdSeconds, &ActivityCaptureSettingsUpdate::idleThresholdSeconds,
                         &ActivityCaptureSettingsData::idleThresholdSeconds, "Idle capture threshold updated",
                         "Error: Failed to update idle capture threshold"};
    co_await updateThreshold(seconds, idle);
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updatePostWakeGraceSeconds(double seconds)
{
    const Threshold grace{&ActivityCaptureSettingsViewModel::postWakeGraceSeconds, &ActivityCaptureSettingsUpdate::postWakeGraceSeconds,
                          &ActivityCaptureSettingsData::postWakeGraceSeconds, "Post-wake capture grace updated",
                          "Error: Failed to update post-wake capture grace"};
    co_await updateThreshold(seconds, grace);
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateThreshold(double seconds, Threshold threshold)
{
    const double previous = this->*threshold.field;
    const double clamped = std::max(seconds, 0.0);
    // The monitor holds captures back by the new value while it is being stored.
    this->*threshold.field = clamped;
    handThresholdsToMonitor(idleThresholdSeconds, postWakeGraceSeconds);
    ActivityCaptureSettingsUpdate change;
    change.*threshold.key = clamped;
    const auto stored = co_await writeSetting(std::move(change));
    this->*threshold.field = stored ? (*stored).*threshold.stored : previous;
    handThresholdsToMonitor(idleThresholdSeconds, postWakeGraceSeconds);
    showOperationMessage(stored ? threshold.success : threshold.failure);
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::addExcludedBundleId(std::string bundleId)
{
    auto parent = audio::AudioAppNameResolver::parentBundleID(bundleId);
    if (parent.empty() || std::find(excludedBundleIds.begin(), excludedBundleIds.end(), parent) != excludedBundleIds.end())
        co_return;
    auto list = excludedBundleIds;
    list.push_back(std::move(parent));
    co_await updateExcludedBundleIds(std::move(list));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::removeExcludedBundleId(std::string bundleId)
{
    const auto parent = audio::AudioAppNameResolver::parentBundleID(bundleId);
    auto list = excludedBundleIds;
    std::erase(list, parent);
    co_await updateExcludedBundleIds(std::move(list));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateExcludedBundleIds(std::vector<std::string> bundleIds)
{
    const auto writing = settingsOrder_.beginChange();
    auto cleaned = cleanedExclusions(std::move(bundleIds));
    auto previous = std::exchange(excludedBundleIds, cleaned);
    std::optional<ActivityCaptureSettingsData> stored;
    try {
        stored = co_await updateActivityCaptureExcludedBundleIds(client_, std::move(cleaned));
    } catch (const std::exception&) {
        excludedBundleIds = std::move(previous);
        showOperationMessage("Error: Failed to update excluded apps");
        co_return;
    }
    excludedBundleIds.clear();
    for (const auto& id : stored->excludedBundleIds)
        excludedBundleIds.push_back(audio::AudioAppNameResolver::parentBundleID(id));
    showOperationMessage("Excluded apps updated.");
}

} // namespace nuvlo
