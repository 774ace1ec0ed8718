#include "App/Meeting/Recorder/StreamClockMarker.h"

#include <cmath>

namespace nuvlo::meeting {

void StreamClockMarker::reset()
{
    std::lock_guard lock(mutex_);
    last_.reset();
}

bool StreamClockMarker::claim(double elapsed)
{
    std::lock_guard lock(mutex_);
    if (!std::isfinite(elapsed))
        return false;
    // A microsecond's slack: seconds read off a clock with a large epoch carry rounding of that size.
    if (last_ && !(elapsed - *last_ >= interval - 1e-6))
        return false;
    last_ = elapsed;
    return true;
}

} // namespace nuvlo::meeting
