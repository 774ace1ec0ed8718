// The stored activity-capture settings of "/settings/activity-capture".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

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

    static ActivityCaptureSettingsData decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ActivityCaptureSettingsData&, const ActivityCaptureSettingsData&) = default;
};

} // namespace nuvlo
