// The stored captures: their statistics, the clean-up's retention and time of day, the storage
// limit and deleting every capture.
#include <fmt/format.h>

#include "Platform/Runtime/Runtime.h"
#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"
#include "Support/FileSizeText.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/TimeOfDay.h"

namespace nuvlo {

namespace {

// None after a failure (already logged).
boost::asio::awaitable<std::optional<CleanupSettingsResponse>> readCleanupSettings(APIClient& client)
{
    try {
        co_return co_await fetchCleanupSettings(client);
    } catch (const std::exception& error) {
        debugPrint("Failed to load cleanup settings: " + LogRedactor::text(error.what()));
    }
    co_return std::nullopt;
}

} // namespace

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::loadCaptureStats()
{
    isLoadingCaptureStats = true;
    try {
        const auto stats = co_await fetchCaptureStats(client_);
        captureStats = ActivityCaptureStats{stats.total_files,           stats.total_size_bytes,
                                            stats.files_last_7_days,     stats.size_last_7_days_bytes,
                                            stats.files_last_30_days,    stats.size_last_30_days_bytes};
    } catch (const std::exception& error) {
        debugPrint("Failed to load capture stats: " + LogRedactor::text(error.what()));
    }
    isLoadingCaptureStats = false;
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::loadCleanupSettings()
{
    std::function<boost::asio::awaitable<std::optional<CleanupSettingsResponse>>()> read = [this] {
        return readCleanupSettings(client_);
    };
    auto loading = settingsOrder_.load(std::move(read));
    const auto cleanup = co_await std::move(loading);
    if (!cleanup)
        co_return;
    retentionDays = cleanup->retention_days;
    if (const auto time = TimeOfDay::today(cleanup->cleanup_hour, cleanup->cleanup_minute, runtime::Runtime::current().clock().wallNow()))
        cleanupTime = *time;
}

boost::asio::awaitable<bool> ActivityCaptureSettingsViewModel::writeCleanupSettings(std::int64_t days, int hour, int minute)
{
    const auto change = settingsOrder_.beginChange();
    try {
        co_await updateCleanupSettings(client_, autoCleanupEnabled, days, hour, minute);
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateRetentionDays(std::int64_t days)
{
    const auto time = TimeOfDay::of(cleanupTime).value_or(TimeOfDay::HourMinute{2, 0});
    if (!co_await writeCleanupSettings(days, time.hour, time.minute)) {
        showOperationMessage("Error: Failed to update retention period");
        co_return;
    }
    retentionDays = days;
    showOperationMessage(fmt::format("Retention period updated to {} days", days));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateCleanupTime(runtime::WallTime time)
{
    const auto parts = TimeOfDay::of(time).value_or(TimeOfDay::HourMinute{2, 0});
    if (!co_await writeCleanupSettings(retentionDays, parts.hour, parts.minute)) {
        showOperationMessage("Error: Failed to update cleanup time");
        co_return;
    }
    cleanupTime = time;
    showOperationMessage("Cleanup time updated to " + TimeOfDay::shortTimeText(time));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::updateMaxStorageMb(std::int64_t megabytes)
{
    ActivityCaptureSettingsUpdate change;
    change.maxStorageMb = megabytes;
    if (!co_await writeSetting(std::move(change))) {
        showOperationMessage("Error: Failed to update maximum storage");
        co_return;
    }
    maxStorageMb = megabytes;
    showOperationMessage(fmt::format("Maximum storage updated to {} MB", megabytes));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::clearAllCaptures()
{
    showOperationMessage("Clearing all captures...");
    std::optional<ClearCapturesResponse> cleared;
    try {
        cleared = co_await nuvlo::clearAllCaptures(client_);
    } catch (const std::exception&) {
        showOperationMessage("Error: Failed to clear captures");
        co_return;
    }
    showOperationMessage(cleanupResultMessage("All captures cleared", *cleared));
    co_await loadCaptureStats();
}

std::string ActivityCaptureSettingsViewModel::cleanupResultMessage(const std::string& prefix, const ClearCapturesResponse& response)
{
    if (response.status == "partial") {
        const auto& errors = response.errors;
        const std::string detail = errors && !errors->empty() ? errors->front() : "Unknown cleanup error";
        return "Error: " + prefix + " partially completed — " + detail;
    }
    auto text = fmt::format("{}: {} files deleted, {} freed", prefix, response.files_deleted,
                            fileSizeText(response.space_freed_bytes));
    if (response.records_deleted.value_or(0) >= 1)
        text += fmt::format(", {} records deleted", *response.records_deleted);
    if (response.derived_entries_deleted.value_or(0) >= 1)
        text += fmt::format(", {} derived entries deleted", *response.derived_entries_deleted);
    return text;
}

} // namespace nuvlo
