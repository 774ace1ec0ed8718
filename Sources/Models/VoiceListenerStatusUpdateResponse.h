// The backend's answer to a change of the voice listener switch.
#pragma once

#include <string>

#include "Models/VoiceListenerSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct VoiceListenerStatusUpdateResponse {
    std::string status{};
    VoiceListenerSettingsData updatedSettings{};

    static constexpr auto fields()
    {
        using T = VoiceListenerStatusUpdateResponse;
        return json::fields(json::required("status", &T::status),
                            json::required("updated_settings", &T::updatedSettings));
    }
};

} // namespace nuvlo
