// The state of voice mode's downloadable pack; "installed" means present.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct VoiceModePackStatus {
    std::string state{};

    static constexpr auto fields()
    {
        using T = VoiceModePackStatus;
        return json::fields(json::required("state", &T::state));
    }
};

} // namespace nuvlo
