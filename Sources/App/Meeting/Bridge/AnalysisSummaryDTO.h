// What a history row of the meeting pages says about the meeting's stored analyses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct AnalysisSummaryDTO {
    std::int64_t count = 0;
    std::string latestFilename;
    std::string latestTimestamp;
    std::optional<std::int64_t> pendingActionCount;

    bool operator==(const AnalysisSummaryDTO&) const = default;

    static constexpr auto fields()
    {
        using T = AnalysisSummaryDTO;
        return json::fields(json::required("count", &T::count), json::required("latestFilename", &T::latestFilename),
                            json::required("latestTimestamp", &T::latestTimestamp),
                            json::optional("pendingActionCount", &T::pendingActionCount));
    }
};

} // namespace nuvlo::meeting
