// The backend's general settings.
#pragma once

#include <functional>
#include <string>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct GeneralSettings {
    bool hasCompletedOnboarding = false;
    std::string dateDisplayStyle = "relative";

    static constexpr auto fields()
    {
        return json::fields(json::defaulted("has_completed_onboarding", &GeneralSettings::hasCompletedOnboarding),
                            json::defaulted("date_display_style", &GeneralSettings::dateDisplayStyle));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::GeneralSettings> : nuvlo::json::FieldHash<nuvlo::GeneralSettings> {};
