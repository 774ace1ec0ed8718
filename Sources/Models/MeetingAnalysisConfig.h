// The body of a meeting analysis request.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingAnalysisConfig {
    std::optional<std::string> modelId;
    // Raw values of the modes.
    std::vector<std::string> analysisModes;
    std::optional<std::string> customInstructions;

    static constexpr auto fields()
    {
        using T = MeetingAnalysisConfig;
        return json::fields(json::optional("model_id", &T::modelId), json::required("analysis_modes", &T::analysisModes),
                            json::optional("custom_instructions", &T::customInstructions));
    }
};

} // namespace nuvlo
