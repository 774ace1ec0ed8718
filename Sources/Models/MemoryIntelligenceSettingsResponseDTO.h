// The answer to reading the memory-intelligence settings.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once


#include "Models/MemoryIntelligenceSettingsDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryIntelligenceSettingsResponseDTO {
    MemoryIntelligenceSettingsDTO settings;

    static constexpr auto fields()
    {
        using T = MemoryIntelligenceSettingsResponseDTO;
        return json::fields(json::required("settings", &T::settings));
    }
};

} // namespace nuvlo
