// The memories pane's page values: the memory settings with the page's camelCase keys, the card
// counts and the summary progress (null when absent) and the offered models.
#pragma once

#include <optional>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Models/ActivityCaptureModelInfo.h"
#include "Models/DerozuSettingsData.h"
#include "Models/DerozuStatsData.h"
#include "Models/NarrativeProgressData.h"

namespace nuvlo {

struct MemoriesSettingsPayloadBuilder {
    static boost::json::object settingsPayload(const DerozuSettingsData& settings);
    // The page's settings object read back: all thirteen keys with their kinds, others ignored.
    static std::optional<DerozuSettingsData> settingsFromPayload(const boost::json::value* payload);
    static boost::json::value statsPayload(const std::optional<DerozuStatsData>& stats);
    static boost::json::value narrativeProgressPayload(const std::optional<NarrativeProgressData>& progress);
    // {"id", "displayName", "isLocal"} per model; the provider stays here.
    static boost::json::array modelsPayload(const std::vector<ActivityCaptureModelInfo>& models);
};

} // namespace nuvlo
