// The envelope of the proactive-suggestion settings.
#pragma once

#include "Models/AmbientSuggestionSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionSettingsGetResponse {
    AmbientSuggestionSettingsData settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("settings", &AmbientSuggestionSettingsGetResponse::settings));
    }
};

} // namespace nuvlo
