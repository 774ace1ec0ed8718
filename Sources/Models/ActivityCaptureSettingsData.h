// The stored activity-capture settings of "/settings/activity-capture".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ActivityCaptureSettingsData {
    bool activityCaptureEnabled = false;
    bool startAtStartup = false;
    double frequencyMinutes = 0;
    std::string processingModel{};
    std::string processingMode{};
    std::string scheduledProcessingTime{};
    std::int64_t processingMaxRecords = 0;
    std::int64_t maxFileAgeDays = 0;
    std::int64_t maxStorageMb = 0;
    bool autoCleanupEnabled = false;
    std::vector<std::string> excludedBundleIds{};
    double idleThresholdSeconds = 120;
    double postWakeGraceSeconds = 5;

    static constexpr auto fields()
    {
        using T = ActivityCaptureSettingsData;
        return json::fields(json::required("enabled", &T::activityCaptureEnabled),
                            json::required("start_at_startup", &T::startAtStartup),
                            json::required("frequency_minutes", &T::frequencyMinutes),
                            json::required("processing_model", &T::processingModel),
                            json::required("processing_mode", &T::processingMode),
                            json::required("scheduled_processing_time", &T::scheduledProcessingTime),
                            json::required("processing_max_records", &T::processingMaxRecords),
                            json::required("max_file_age_days", &T::maxFileAgeDays),
                            json::required("max_storage_mb", &T::maxStorageMb),
                            json::required("auto_cleanup_enabled", &T::autoCleanupEnabled),
                            json::required("excluded_bundle_ids", &T::excludedBundleIds),
                            json::defaulted("idle_threshold_seconds", &T::idleThresholdSeconds),
                            json::defaulted("post_wake_grace_seconds", &T::postWakeGraceSeconds));
    }
};

} // namespace nuvlo
