#include "Platform/JSON/IntegerValue.h"

#include <cmath>

namespace nuvlo::json::detail {

std::optional<double> wholeNumberWithin(double number, Fraction fraction, double lowest, double limit) noexcept
{
    const double whole = std::trunc(number);
    if (whole != number && fraction == Fraction::refused)
        return std::nullopt;
    // Written so that NaN fails too.
    if (!(whole >= lowest && whole < limit))
        return std::nullopt;
    return whole;
}

} // namespace nuvlo::json::detail
