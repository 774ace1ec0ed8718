// The backend's answer to a read of the activity-capture settings.
#pragma once


#include "Models/ActivityCaptureSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ActivityCaptureSettingsGetResponse {
    ActivityCaptureSettingsData settings{};

    static constexpr auto fields()
    {
        using T = ActivityCaptureSettingsGetResponse;
        return json::fields(json::required("settings", &T::settings));
    }
};

} // namespace nuvlo
