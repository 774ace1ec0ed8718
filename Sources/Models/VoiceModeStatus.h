// The backend's report on voice mode: its pack, its settings and whether a session runs. Keys arrive in snake_case and are converted.
#pragma once


#include "Models/VoiceModePackStatus.h"
#include "Models/VoiceModeSettings.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct VoiceModeStatus {
    VoiceModePackStatus pack{};
    VoiceModeSettings settings{};
    bool sessionActive = false;

    static constexpr auto fields()
    {
        using T = VoiceModeStatus;
        return json::fields(json::required("pack", &T::pack),
                            json::required("settings", &T::settings),
                            json::required("sessionActive", &T::sessionActive));
    }
};

} // namespace nuvlo
