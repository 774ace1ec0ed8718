// The body that saves the automatic clean-up; an absent hour or minute is left out.
#pragma once

#include <cstdint>
#include <optional>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct UpdateCleanupSettingsRequest {
    bool auto_cleanup_enabled = false;
    std::int64_t retention_days = 0;
    std::optional<std::int64_t> cleanup_hour;
    std::optional<std::int64_t> cleanup_minute;

    static constexpr auto fields()
    {
        using T = UpdateCleanupSettingsRequest;
        return json::fields(json::required("auto_cleanup_enabled", &T::auto_cleanup_enabled),
                            json::required("retention_days", &T::retention_days),
                            json::optional("cleanup_hour", &T::cleanup_hour),
                            json::optional("cleanup_minute", &T::cleanup_minute));
    }
};

} // namespace nuvlo
