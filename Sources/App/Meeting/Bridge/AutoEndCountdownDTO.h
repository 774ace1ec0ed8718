// The automatic end of a recording as the meeting pages count it down.
#pragma once

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct AutoEndCountdownDTO {
    // Milliseconds since 1970 UTC, with the fraction kept.
    double deadlineEpochMs = 0;
    double totalSeconds = 0;

    bool operator==(const AutoEndCountdownDTO&) const = default;

    static constexpr auto fields()
    {
        using T = AutoEndCountdownDTO;
        return json::fields(json::required("deadlineEpochMs", &T::deadlineEpochMs),
                            json::required("totalSeconds", &T::totalSeconds));
    }
};

} // namespace nuvlo::meeting
