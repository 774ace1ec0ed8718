// The answer to reading the memory-card settings.
#pragma once


#include "Models/DerozuSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DerozuSettingsGetResponse {
    DerozuSettingsData settings;

    static constexpr auto fields()
    {
        using T = DerozuSettingsGetResponse;
        return json::fields(json::required("settings", &T::settings));
    }
};

} // namespace nuvlo
