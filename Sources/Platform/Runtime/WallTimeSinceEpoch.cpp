#include "Platform/Runtime/WallTimeSinceEpoch.h"

#include "Platform/JSON/IntegerValue.h"

namespace nuvlo::runtime {

std::optional<WallTime> wallTimeSinceEpoch(std::chrono::duration<double> sinceEpoch)
{
    const std::chrono::duration<double, WallTime::period> ticks = sinceEpoch;
    const auto count = json::integerFromDouble<WallTime::rep>(ticks.count(), json::Fraction::truncated);
    return count ? std::optional(WallTime(WallTime::duration(*count))) : std::nullopt;
}

} // namespace nuvlo::runtime
