// The backend's answer to a change of the activity-capture settings.
#pragma once

#include <optional>
#include <string>

#include "Models/ActivityCaptureSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ActivityCaptureSettingsUpdateResponse {
    std::string status{};
    ActivityCaptureSettingsData updatedSettings{};
    std::optional<std::string> message{};

    static constexpr auto fields()
    {
        using T = ActivityCaptureSettingsUpdateResponse;
        return json::fields(json::required("status", &T::status),
                            json::required("updated_settings", &T::updatedSettings),
                            json::optional("message", &T::message));
    }
};

} // namespace nuvlo
