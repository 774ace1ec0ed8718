// A change of the activity-capture settings: only the fields set are sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ActivityCaptureSettingsUpdate {
    std::optional<bool> enabled{};
    std::optional<bool> startAtStartup{};
    std::optional<double> frequencyMinutes{};
    std::optional<std::string> processingModel{};
    std::optional<std::string> processingMode{};
    std::optional<std::string> scheduledProcessingTime{};
    std::optional<std::int64_t> processingMaxRecords{};
    std::optional<std::int64_t> maxFileAgeDays{};
    std::optional<std::int64_t> maxStorageMb{};
    std::optional<bool> autoCleanupEnabled{};
    std::optional<std::vector<std::string>> excludedBundleIds{};
    std::optional<double> idleThresholdSeconds{};
    std::optional<double> postWakeGraceSeconds{};

    static constexpr auto fields()
    {
        using T = ActivityCaptureSettingsUpdate;
        return json::fields(json::optional("enabled", &T::enabled),
                            json::optional("start_at_startup", &T::startAtStartup),
                            json::optional("frequency_minutes", &T::frequencyMinutes),
                            json::optional("processing_model", &T::processingModel),
                            json::optional("processing_mode", &T::processingMode),
                            json::optional("scheduled_processing_time", &T::scheduledProcessingTime),
                            json::optional("processing_max_records", &T::processingMaxRecords),
                            json::optional("max_file_age_days", &T::maxFileAgeDays),
                            json::optional("max_storage_mb", &T::maxStorageMb),
                            json::optional("auto_cleanup_enabled", &T::autoCleanupEnabled),
                            json::optional("excluded_bundle_ids", &T::excludedBundleIds),
                            json::optional("idle_threshold_seconds", &T::idleThresholdSeconds),
                            json::optional("post_wake_grace_seconds", &T::postWakeGraceSeconds));
    }
};

} // namespace nuvlo
