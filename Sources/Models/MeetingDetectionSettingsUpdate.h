// A partial change of the call detector settings: only the fields that are set are sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingDetectionSettingsUpdate {
    std::optional<bool> enabled;
    std::optional<bool> startAtStartup;
    std::optional<std::string> mode;
    std::optional<double> pollSeconds;
    std::optional<std::vector<std::string>> excludedBundleIds;
    std::optional<std::vector<std::string>> excludedAppNames;
    std::optional<double> cooldownMinutes;
    std::optional<bool> useCalendarEnrichment;
    std::optional<bool> requireCalendarMatch;
    std::optional<bool> autoEnd;
    std::optional<double> inactivityTimeoutMinutes;

    static constexpr auto fields()
    {
        using T = MeetingDetectionSettingsUpdate;
        return json::fields(json::optional("enabled", &T::enabled), json::optional("start_at_startup", &T::startAtStartup),
                            json::optional("mode", &T::mode), json::optional("poll_seconds", &T::pollSeconds),
                            json::optional("excluded_bundle_ids", &T::excludedBundleIds),
                            json::optional("excluded_app_names", &T::excludedAppNames),
                            json::optional("cooldown_minutes", &T::cooldownMinutes),
                            json::optional("use_calendar_enrichment", &T::useCalendarEnrichment),
                            json::optional("require_calendar_match", &T::requireCalendarMatch),
                            json::optional("auto_end", &T::autoEnd),
                            json::optional("inactivity_timeout_minutes", &T::inactivityTimeoutMinutes));
    }
};

} // namespace nuvlo
