// A wall time given as a (fractional) count since 1970, such as a backend's seconds or a calendar's
// milliseconds: converted to the wall clock's own count only when that count holds it.
#pragma once

#include <chrono>
#include <optional>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::runtime {

// None for NaN, the infinities, and an instant the clock's 64-bit count cannot hold (before about
// 1678 or after about 2262).
std::optional<WallTime> wallTimeSinceEpoch(std::chrono::duration<double> sinceEpoch);

} // namespace nuvlo::runtime
