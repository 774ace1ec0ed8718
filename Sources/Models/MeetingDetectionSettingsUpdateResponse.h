// The answer to a change of the call detector settings.
#pragma once

#include <optional>
#include <string>

#include "Models/MeetingDetectionSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingDetectionSettingsUpdateResponse {
    std::string status;
    MeetingDetectionSettingsData updatedSettings;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = MeetingDetectionSettingsUpdateResponse;
        return json::fields(json::required("status", &T::status), json::required("updated_settings", &T::updatedSettings),
                            json::optional("message", &T::message));
    }
};

} // namespace nuvlo
