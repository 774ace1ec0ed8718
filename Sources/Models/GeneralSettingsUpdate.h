// A partial update of the general settings: only the fields present are sent.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct GeneralSettingsUpdate {
    std::optional<bool> hasCompletedOnboarding;
    std::optional<std::string> dateDisplayStyle;

    static constexpr auto fields()
    {
        using T = GeneralSettingsUpdate;
        return json::fields(json::optional("has_completed_onboarding", &T::hasCompletedOnboarding),
                            json::optional("date_display_style", &T::dateDisplayStyle));
    }
};

} // namespace nuvlo
