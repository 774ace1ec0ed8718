// The answer to writing the memory-intelligence settings.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <optional>
#include <string>

#include "Models/MemoryIntelligenceSettingsDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryIntelligenceSettingsUpdateResponseDTO {
    std::string status;
    MemoryIntelligenceSettingsDTO updatedSettings;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = MemoryIntelligenceSettingsUpdateResponseDTO;
        return json::fields(json::required("status", &T::status),
                            json::required("updatedSettings", &T::updatedSettings),
                            json::optional("message", &T::message));
    }
};

} // namespace nuvlo
