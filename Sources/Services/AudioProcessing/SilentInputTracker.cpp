#include "Services/AudioProcessing/SilentInputTracker.h"

#include <algorithm>

namespace nuvlo::audio {

SilentInputTracker::SilentInputTracker(SecondsClock clock)
    : clock_(secondsClockOrRuntime(std::move(clock)))
{
}

void SilentInputTracker::arm()
{
    std::lock_guard lock(mutex_);
    isArmed_ = true;
    silentSince_.reset();
    heardSignal_ = false;
}

void SilentInputTracker::disarm()
{
    std::lock_guard lock(mutex_);
    isArmed_ = false;
    silentSince_.reset();
    heardSignal_ = false;
}

void SilentInputTracker::markBuffer(bool isSilent)
{
    const double now = clock_();
    std::lock_guard lock(mutex_);
    if (!isArmed_)
        return;
    if (!isSilent) {
        silentSince_.reset();
        heardSignal_ = true;
    } else if (!silentSince_) {
        silentSince_ = now;
    }
}

std::optional<double> SilentInputTracker::silentDuration() const
{
    std::lock_guard lock(mutex_);
    if (!isArmed_ || !silentSince_)
        return std::nullopt;
    return std::max(0.0, clock_() - *silentSince_);
}

bool SilentInputTracker::hasHeardSignal() const
{
    std::lock_guard lock(mutex_);
    return isArmed_ && heardSignal_;
}

} // namespace nuvlo::audio
