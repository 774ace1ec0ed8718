// The backend's answer to a change of the general settings.
#pragma once

#include <string>

#include "Models/GeneralSettings.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct GeneralSettingsUpdateResponse {
    std::string status{};
    GeneralSettings updatedSettings{};
    std::string message{};

    static constexpr auto fields()
    {
        using T = GeneralSettingsUpdateResponse;
        return json::fields(json::required("status", &T::status),
                            json::required("updated_settings", &T::updatedSettings),
                            json::required("message", &T::message));
    }
};

} // namespace nuvlo
