#include "Services/AudioProcessing/CaptureLivenessTracker.h"

#include <algorithm>

namespace nuvlo::audio {

CaptureLivenessTracker::CaptureLivenessTracker(SecondsClock clock)
    : clock_(secondsClockOrRuntime(std::move(clock)))
{
}

void CaptureLivenessTracker::arm()
{
    std::lock_guard lock(mutex_);
    armedAt_ = clock_();
    lastActivityAt_.reset();
}

void CaptureLivenessTracker::markActivity()
{
    const double now = clock_();
    std::lock_guard lock(mutex_);
    if (armedAt_)
        lastActivityAt_ = now;
}

void CaptureLivenessTracker::disarm()
{
    std::lock_guard lock(mutex_);
    armedAt_.reset();
    lastActivityAt_.reset();
}

bool CaptureLivenessTracker::hasReceivedActivity() const
{
    std::lock_guard lock(mutex_);
    return armedAt_ && lastActivityAt_;
}

std::optional<double> CaptureLivenessTracker::secondsSinceActivity() const
{
    std::lock_guard lock(mutex_);
    if (!armedAt_)
        return std::nullopt;
    return std::max(0.0, clock_() - lastActivityAt_.value_or(*armedAt_));
}

} // namespace nuvlo::audio
