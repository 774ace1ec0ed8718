// The memory-intelligence settings; callers change one field and write the whole record back.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryIntelligenceSettingsDTO {
    bool memoryAfterTaskEnabled = false;
    bool memoryDailyEnabled = false;
    std::string memoryDailyTimeLocal;
    std::optional<std::string> memoryProcessingModel;
    bool skillAfterTaskEnabled = false;
    bool skillDailyEnabled = false;
    std::string skillDailyTimeLocal;
    std::optional<std::string> skillProcessingModel;
    std::int64_t skillReconciliationMinInstances = 0;

    static constexpr auto fields()
    {
        using T = MemoryIntelligenceSettingsDTO;
        return json::fields(json::required("memoryAfterTaskEnabled", &T::memoryAfterTaskEnabled),
                            json::required("memoryDailyEnabled", &T::memoryDailyEnabled),
                            json::required("memoryDailyTimeLocal", &T::memoryDailyTimeLocal),
                            json::optional("memoryProcessingModel", &T::memoryProcessingModel),
                            json::required("skillAfterTaskEnabled", &T::skillAfterTaskEnabled),
                            json::required("skillDailyEnabled", &T::skillDailyEnabled),
                            json::required("skillDailyTimeLocal", &T::skillDailyTimeLocal),
                            json::optional("skillProcessingModel", &T::skillProcessingModel),
                            json::required("skillReconciliationMinInstances", &T::skillReconciliationMinInstances));
    }
};

} // namespace nuvlo
