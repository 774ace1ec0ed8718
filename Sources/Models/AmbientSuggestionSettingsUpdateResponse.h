// The answer to a change of the proactive-suggestion settings.
#pragma once

#include <optional>
#include <string>

#include "Models/AmbientSuggestionSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionSettingsUpdateResponse {
    std::string status;
    AmbientSuggestionSettingsData updatedSettings;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = AmbientSuggestionSettingsUpdateResponse;
        return json::fields(json::required("status", &T::status), json::required("updated_settings", &T::updatedSettings),
                            json::optional("message", &T::message));
    }
};

} // namespace nuvlo
