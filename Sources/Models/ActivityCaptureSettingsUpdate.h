// A change of the activity-capture settings: only the fields set are sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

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

    static ActivityCaptureSettingsUpdate decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ActivityCaptureSettingsUpdate&, const ActivityCaptureSettingsUpdate&) = default;
};

} // namespace nuvlo
