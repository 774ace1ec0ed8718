// The backend's call detector settings, whole.
#pragma once

#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingDetectionSettingsData {
    bool enabled = false;
    bool startAtStartup = false;
    std::string mode;
    double pollSeconds = 0;
    std::vector<std::string> excludedBundleIds;
    std::vector<std::string> excludedAppNames;
    double cooldownMinutes = 0;
    bool useCalendarEnrichment = false;
    bool requireCalendarMatch = false;
    bool autoEnd = false;
    double inactivityTimeoutMinutes = 0;

    static constexpr auto fields()
    {
        using T = MeetingDetectionSettingsData;
        return json::fields(json::required("enabled", &T::enabled), json::required("start_at_startup", &T::startAtStartup),
                            json::required("mode", &T::mode), json::required("poll_seconds", &T::pollSeconds),
                            json::required("excluded_bundle_ids", &T::excludedBundleIds),
                            json::required("excluded_app_names", &T::excludedAppNames),
                            json::required("cooldown_minutes", &T::cooldownMinutes),
                            json::required("use_calendar_enrichment", &T::useCalendarEnrichment),
                            json::required("require_calendar_match", &T::requireCalendarMatch),
                            json::required("auto_end", &T::autoEnd),
                            json::required("inactivity_timeout_minutes", &T::inactivityTimeoutMinutes));
    }
};

} // namespace nuvlo
