// The answer of /settings/models: its status and the model settings.
#pragma once

#include <string>

#include "Models/ReasoningSettingsModel.h"

namespace nuvlo {

struct ReasoningSettingsResponse {
    std::string status;
    ReasoningSettingsModel settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("status", &ReasoningSettingsResponse::status),
                            json::required("settings", &ReasoningSettingsResponse::settings));
    }
};

} // namespace nuvlo
