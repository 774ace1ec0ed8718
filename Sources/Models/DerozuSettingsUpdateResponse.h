// The answer to writing the memory-card settings.
#pragma once

#include <optional>
#include <string>

#include "Models/DerozuSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DerozuSettingsUpdateResponse {
    std::optional<std::string> status;
    DerozuSettingsData updatedSettings;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = DerozuSettingsUpdateResponse;
        return json::fields(json::optional("status", &T::status),
                            json::required("updated_settings", &T::updatedSettings),
                            json::optional("message", &T::message));
    }
};

} // namespace nuvlo
