// The countdown shown while the meeting application of an automatically started recording ends
// its call.
#pragma once

#include "Platform/Runtime/Clock.h"

namespace nuvlo::meeting {

struct AutoEndCountdown {
    runtime::WallTime deadline{};
    double totalSeconds = 0;
    bool operator==(const AutoEndCountdown&) const = default;
};

} // namespace nuvlo::meeting
