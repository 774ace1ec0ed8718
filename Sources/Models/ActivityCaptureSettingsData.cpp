#include "Models/ActivityCaptureSettingsData.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ActivityCaptureSettingsData ActivityCaptureSettingsData::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.activityCaptureEnabled = object.required<bool>("enabled"),
            .startAtStartup = object.required<bool>("start_at_startup"),
            .frequencyMinutes = object.required<double>("frequency_minutes"),
            .processingModel = object.required<std::string>("processing_model"),
            .processingMode = object.required<std::string>("processing_mode"),
            .scheduledProcessingTime = object.required<std::string>("scheduled_processing_time"),
            .processingMaxRecords = object.required<std::int64_t>("processing_max_records"),
            .maxFileAgeDays = object.required<std::int64_t>("max_file_age_days"),
            .maxStorageMb = object.required<std::int64_t>("max_storage_mb"),
            .autoCleanupEnabled = object.required<bool>("auto_cleanup_enabled"),
            .excludedBundleIds = object.required<std::vector<std::string>>("excluded_bundle_ids"),
            .idleThresholdSeconds = object.valueOr<double>("idle_threshold_seconds", 120),
            .postWakeGraceSeconds = object.valueOr<double>("post_wake_grace_seconds", 5)};
}

boost::json::value ActivityCaptureSettingsData::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enabled", activityCaptureEnabled)
        .field("start_at_startup", startAtStartup)
        .field("frequency_minutes", frequencyMinutes)
        .field("processing_model", processingModel)
        .field("processing_mode", processingMode)
        .field("scheduled_processing_time", scheduledProcessingTime)
        .field("processing_max_records", processingMaxRecords)
        .field("max_file_age_days", maxFileAgeDays)
        .field("max_storage_mb", maxStorageMb)
        .field("auto_cleanup_enabled", autoCleanupEnabled)
        .field("excluded_bundle_ids", excludedBundleIds)
        .field("idle_threshold_seconds", idleThresholdSeconds)
        .field("post_wake_grace_seconds", postWakeGraceSeconds)
        .finish();
}

} // namespace nuvlo
