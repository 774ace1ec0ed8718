// The models settings of /settings/models as the writing-assistant hot key reads them (keys in
// snake case on the wire).
#pragma once

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ReasoningSettingsModel {
    // A hot-key press over a finished draft starts a new session instead of a refinement.
    bool closeAssistantSessionOnInsert = false;
    // A new session takes its screenshot from a region the user selects.
    bool useRegionSelection = false;

    static constexpr auto fields()
    {
        using T = ReasoningSettingsModel;
        return json::fields(json::required("closeAssistantSessionOnInsert", &T::closeAssistantSessionOnInsert),
                            json::required("useRegionSelection", &T::useRegionSelection));
    }
};

} // namespace nuvlo
