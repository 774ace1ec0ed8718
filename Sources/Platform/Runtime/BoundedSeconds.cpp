#include "Platform/Runtime/BoundedSeconds.h"

namespace nuvlo::runtime {

Duration boundedSeconds(double seconds, Duration shortest, Duration longest) noexcept
{
    // Written so that NaN takes the lower bound.
    if (!(seconds > std::chrono::duration<double>(shortest).count()))
        return shortest;
    if (seconds >= std::chrono::duration<double>(longest).count())
        return longest;
    const auto ticks = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
    return std::clamp(ticks, shortest, longest);
}

} // namespace nuvlo::runtime
