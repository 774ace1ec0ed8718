#include "Settings/ActivityCapture/ActivityCaptureSettingsPayloadBuilder.h"

#include <cmath>
#include <limits>

#include "Platform/JSON/ISO8601.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/ValueOrNull.h"
#include "Settings/ActivityCapture/ActivityCaptureAppCatalogue.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"
#include "Support/TimeOfDay.h"

namespace nuvlo {

namespace {

// Rounded half away from zero; beyond the 64-bit range held at its ends, not-a-number as 0.
std::int64_t roundedSeconds(double value)
{
    const double rounded = std::round(value);
    if (std::isnan(rounded))
        return 0;
    if (const auto whole = json::integerFromDouble<std::int64_t>(rounded))
        return *whole;
    return rounded < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

} // namespace

boost::json::object ActivityCaptureSettingsPayloadBuilder::makeSettingsPayload(const ActivityCaptureSettingsViewModel& viewModel)
{
    const auto cleanup = TimeOfDay::of(viewModel.cleanupTime).value_or(TimeOfDay::HourMinute{2, 0});
    boost::json::array excluded;
    for (const auto& id : viewModel.excludedBundleIds)
        excluded.emplace_back(id);
    return {{"enabled", viewModel.automaticCaptureEnabled},
            {"frequencySeconds", roundedSeconds(viewModel.captureFrequencyMinutes * 60)},
            {"idleThresholdSeconds", roundedSeconds(viewModel.idleThresholdSeconds)},
            {"postWakeGraceSeconds", roundedSeconds(viewModel.postWakeGraceSeconds)},
            {"excludedBundleIds", std::move(excluded)},
            {"processingModel", viewModel.selectedProcessingModel},
            {"processingMode", json::rawText(viewModel.processingMode)},
            {"scheduledProcessingTime", ActivityCaptureSettingsViewModel::formatTimeString(viewModel.scheduledProcessingTime)},
            {"processingMaxRecords", viewModel.processingMaxRecords},
            {"autoCleanupEnabled", viewModel.autoCleanupEnabled},
            {"retentionDays", viewModel.retentionDays},
            {"cleanupHour", cleanup.hour},
            {"cleanupMinute", cleanup.minute},
            {"maxStorageMb", viewModel.maxStorageMb}};
}

boost::json::object ActivityCaptureSettingsPayloadBuilder::makeStatusPayload(const ActivityCaptureSettingsViewModel& viewModel)
{
    std::optional<std::string> next;
    if (viewModel.nextCaptureTime)
        next = json::formatISO8601Date(std::chrono::floor<std::chrono::seconds>(*viewModel.nextCaptureTime));
    return {{"isSchedulerRunning", viewModel.isSchedulerRunning},
            {"todaysCaptures", viewModel.todaysCaptures},
            {"totalCapturesLast7Days", viewModel.totalCapturesLast7Days},
            {"totalCapturesLast30Days", viewModel.totalCapturesLast30Days},
            {"pendingCaptures", viewModel.pendingCaptures},
            {"failedCaptures", viewModel.failedCaptures},
            {"skippedCaptureCount", viewModel.skippedCaptureCount},
            {"compactedCaptureCount", viewModel.compactedCaptureCount},
            {"nextCaptureTime", json::valueOrNull(next)},
            {"lastPolicyDecision", json::valueOrNull(viewModel.lastPolicyDecision)}};
}

boost::json::value ActivityCaptureSettingsPayloadBuilder::makeStatsPayload(const ActivityCaptureSettingsViewModel& viewModel)
{
    const auto& stats = viewModel.captureStats;
    if (!stats)
        return nullptr;
    return boost::json::object{{"totalFiles", stats->totalFiles},
                               {"totalSizeBytes", stats->totalSizeBytes},
                               {"filesLast7Days", stats->filesLast7Days},
                               {"filesLast30Days", stats->filesLast30Days}};
}

boost::json::array ActivityCaptureSettingsPayloadBuilder::makeModelsPayload(const ActivityCaptureSettingsViewModel& viewModel)
{
    boost::json::array models;
    for (const auto& model : viewModel.availableModels)
        models.push_back(boost::json::object{
            {"id", model.id}, {"displayName", model.displayName}, {"provider", model.provider}, {"isLocal", model.isLocal}});
    return models;
}

boost::json::value ActivityCaptureSettingsPayloadBuilder::makeProcessingProgressPayload(const ActivityCaptureSettingsViewModel& viewModel)
{
    const auto& progress = viewModel.processingProgress;
    if (!progress)
        return nullptr;
    return boost::json::object{{"active", progress->active},
                               {"total", progress->total},
                               {"processed", progress->processed},
                               {"succeeded", progress->succeeded},
                               {"failed", progress->failed},
                               {"remaining", progress->remaining},
                               {"etaSeconds", json::valueOrNull(progress->etaSeconds)},
                               {"cancelRequested", progress->cancelRequested || viewModel.isCancelingProcessing},
                               {"processingStrategy", json::valueOrNull(progress->processingStrategy)},
                               {"analysisConcurrency", json::valueOrNull(progress->analysisConcurrency)}};
}

boost::json::array ActivityCaptureSettingsPayloadBuilder::makeExcludedAppsPayload(const ActivityCaptureSettingsViewModel& viewModel)
{
    return ActivityCaptureAppCatalogue::payload(ActivityCaptureAppCatalogue::excludedApps(viewModel.excludedBundleIds));
}

} // namespace nuvlo
