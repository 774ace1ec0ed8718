// Bridge events cannot carry a number that is not finite: one would fail the whole event, so the
// builders leave an optional one out and write a required one as 0.
#pragma once

#include <cmath>
#include <optional>

namespace nuvlo::meeting {

inline std::optional<double> finiteOrAbsent(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

inline double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

} // namespace nuvlo::meeting
