// The automatic clean-up of stored activity captures.
#pragma once

#include <cstdint>

#include "Platform/JSON/FieldHash.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CleanupSettingsResponse {
    bool auto_cleanup_enabled = false;
    std::int64_t retention_days = 0;
    std::int64_t cleanup_hour = 0;
    std::int64_t cleanup_minute = 0;

    static constexpr auto fields()
    {
        using T = CleanupSettingsResponse;
        return json::fields(json::required("auto_cleanup_enabled", &T::auto_cleanup_enabled),
                            json::required("retention_days", &T::retention_days),
                            json::required("cleanup_hour", &T::cleanup_hour),
                            json::required("cleanup_minute", &T::cleanup_minute));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::CleanupSettingsResponse> : nuvlo::json::FieldHash<nuvlo::CleanupSettingsResponse> {};
