// Counts of memory cards by state, and by source.
#pragma once

#include <cstdint>
#include <vector>

#include "Models/DerozuSourceStat.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DerozuStatsData {
    std::int64_t collected = 0;
    std::int64_t summarized = 0;
    std::int64_t awaitingSummary = 0;
    std::int64_t awaitingRetry = 0;
    std::int64_t failed = 0;
    std::int64_t awaitingCollection = 0;
    std::vector<DerozuSourceStat> bySource;

    static constexpr auto fields()
    {
        using T = DerozuStatsData;
        return json::fields(json::required("collected", &T::collected), json::required("summarized", &T::summarized),
                            json::required("awaiting_summary", &T::awaitingSummary),
                            json::required("awaiting_retry", &T::awaitingRetry),
                            json::required("failed", &T::failed),
                            json::required("awaiting_collection", &T::awaitingCollection),
                            json::required("by_source", &T::bySource));
    }
};

} // namespace nuvlo
