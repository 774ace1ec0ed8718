#include "Models/ActivityCaptureSettingsUpdate.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ActivityCaptureSettingsUpdate ActivityCaptureSettingsUpdate::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.enabled = object.optional<bool>("enabled"),
            .startAtStartup = object.optional<bool>("start_at_startup"),
            .frequencyMinutes = object.optional<double>("frequency_minutes"),
            .processingModel = object.optional<std::string>("processing_model"),
            .processingMode = object.optional<std::string>("processing_mode"),
            .scheduledProcessingTime = object.optional<std::string>("scheduled_processing_time"),
            .processingMaxRecords = object.optional<std::int64_t>("processing_max_records"),
            .maxFileAgeDays = object.optional<std::int64_t>("max_file_age_days"),
            .maxStorageMb = object.optional<std::int64_t>("max_storage_mb"),
            .autoCleanupEnabled = object.optional<bool>("auto_cleanup_enabled"),
            .excludedBundleIds = object.optional<std::vector<std::string>>("excluded_bundle_ids"),
            .idleThresholdSeconds = object.optional<double>("idle_threshold_seconds"),
            .postWakeGraceSeconds = object.optional<double>("post_wake_grace_seconds")};
}

boost::json::value ActivityCaptureSettingsUpdate::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enabled", enabled)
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
