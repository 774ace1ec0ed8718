// A change of voice mode's settings: an absent switch is left out.
#pragma once

#include <optional>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct VoiceModeSettingsUpdate {
    std::optional<bool> enabled{};

    static constexpr auto fields()
    {
        using T = VoiceModeSettingsUpdate;
        return json::fields(json::optional("enabled", &T::enabled));
    }
};

} // namespace nuvlo
