// A duration that comes from outside (an interval, a delay, a time-out or a deadline in a record,
// an answer or a message) becomes a clock value here, and only here, held within bounds: the
// least its use allows, and at most a span the clock's arithmetic holds exactly.
#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <utility>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::runtime {

// A day: far beyond any poll, delay or time-out a peer means, and far inside the clock's range
// (some 292 years of its ticks), so that a deadline computed from it is exact.
inline constexpr Duration longestOutsideDuration = std::chrono::hours(24);

// `seconds`, a whole number of any integer type, as a clock value within [shortest, longest]:
// compared in whole seconds, so no count is multiplied before it is known to fit.
template <std::integral T>
Duration boundedSeconds(T seconds, Duration shortest = Duration::zero(), Duration longest = longestOutsideDuration) noexcept
{
    if (std::cmp_less(seconds, std::chrono::ceil<std::chrono::seconds>(shortest).count()))
        return shortest;
    if (std::cmp_greater(seconds, std::chrono::floor<std::chrono::seconds>(longest).count()))
        return longest;
    return std::clamp<Duration>(std::chrono::seconds(static_cast<std::int64_t>(seconds)), shortest, longest);
}

} // namespace nuvlo::runtime
