// The settings of the memory-card passes: carding collects items from the user's sources,
// the narrative pass has a model summarise them. The pane edits a copy and compares it field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DerozuSettingsData {
    std::vector<std::string> enabledSources;
    std::int64_t historyDays = 0;
    bool cardingEnabled = false;
    std::int64_t cardingIntervalMinutes = 0;
    std::int64_t limitPerSourcePerPass = 0;
    bool narrativeEnabled = false;
    std::string narrativeModel;
    std::string narrativeMode;
    std::string narrativeScheduledTime;
    std::int64_t narrativeIntervalMinutes = 0;
    std::int64_t narrativeBatchSize = 0;
    std::int64_t narrativeMaxAttempts = 0;
    std::int64_t narrativeMaxRecords = 0;

    static constexpr auto fields()
    {
        using T = DerozuSettingsData;
        return json::fields(json::required("enabled_sources", &T::enabledSources),
                            json::required("history_days", &T::historyDays),
                            json::required("carding_enabled", &T::cardingEnabled),
                            json::required("carding_interval_minutes", &T::cardingIntervalMinutes),
                            json::required("limit_per_source_per_pass", &T::limitPerSourcePerPass),
                            json::required("narrative_enabled", &T::narrativeEnabled),
                            json::required("narrative_model", &T::narrativeModel),
                            json::required("narrative_mode", &T::narrativeMode),
                            json::required("narrative_scheduled_time", &T::narrativeScheduledTime),
                            json::required("narrative_interval_minutes", &T::narrativeIntervalMinutes),
                            json::required("narrative_batch_size", &T::narrativeBatchSize),
                            json::required("narrative_max_attempts", &T::narrativeMaxAttempts),
                            json::required("narrative_max_records", &T::narrativeMaxRecords));
    }
};

} // namespace nuvlo
