// The backend's answer to GET "/settings/appearance".
#pragma once

#include <functional>
#include <string>

#include "Models/AppearanceSettings.h"
#include "Platform/JSON/FieldHash.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AppearanceSettingsResponse {
    std::string status;
    AppearanceSettings settings;

    static constexpr auto fields()
    {
        using T = AppearanceSettingsResponse;
        return json::fields(json::required("status", &T::status), json::required("settings", &T::settings));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::AppearanceSettingsResponse> : nuvlo::json::FieldHash<nuvlo::AppearanceSettingsResponse> {};
