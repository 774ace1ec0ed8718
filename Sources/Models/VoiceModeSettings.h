// Voice mode's stored switch.
#pragma once


#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct VoiceModeSettings {
    bool enabled = false;

    static constexpr auto fields()
    {
        using T = VoiceModeSettings;
        return json::fields(json::required("enabled", &T::enabled));
    }
};

} // namespace nuvlo
