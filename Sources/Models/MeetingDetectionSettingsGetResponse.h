// The envelope of the call detector settings.
#pragma once

#include "Models/MeetingDetectionSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingDetectionSettingsGetResponse {
    MeetingDetectionSettingsData settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("settings", &MeetingDetectionSettingsGetResponse::settings));
    }
};

} // namespace nuvlo
