// The backend's answer to a change of the behaviour settings: the settings as it now holds them.
#pragma once

#include <string>

#include "Models/BehaviorSettings.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct BehaviorSettingsUpdateResponse {
    std::string status{};
    BehaviorSettings updatedSettings{};

    static constexpr auto fields()
    {
        using T = BehaviorSettingsUpdateResponse;
        return json::fields(json::required("status", &T::status), json::required("updated_settings", &T::updatedSettings));
    }
};

} // namespace nuvlo
