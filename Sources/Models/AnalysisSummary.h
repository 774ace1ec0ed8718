// What a meeting list entry says about the meeting's stored analyses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AnalysisSummary {
    std::int64_t count = 0;
    std::string latestFilename;
    std::string latestTimestamp;
    std::optional<std::int64_t> pendingActionCount;

    static constexpr auto fields()
    {
        using T = AnalysisSummary;
        return json::fields(json::required("count", &T::count),
                            json::required("latest_filename", &T::latestFilename),
                            json::required("latest_timestamp", &T::latestTimestamp),
                            json::optional("pending_action_count", &T::pendingActionCount));
    }
};

} // namespace nuvlo
