#include "App/Meeting/Recorder/StreamClockMarker.h"

#include <cmath>
#include <utility>

namespace nuvlo::meeting {

namespace {

// A microsecond's slack: seconds read off a clock with a large epoch carry rounding of that size.
constexpr double slackSeconds = 1e-6;

} // namespace

void StreamClockMarker::reset()
{
    std::lock_guard lock(mutex_);
    timingDeferred_ = false;
    last_.reset();
    nextStart_.reset();
}

void StreamClockMarker::deferTiming()
{
    std::lock_guard lock(mutex_);
    timingDeferred_ = true;
    last_.reset();
    nextStart_.reset();
}

StreamClockMarker::Announcement StreamClockMarker::claim(double elapsed, double seconds)
{
    std::lock_guard lock(mutex_);
    if (!std::isfinite(elapsed))
        return Announcement::none;
    const bool jumped = nextStart_ && std::abs(elapsed - *nextStart_) > slackSeconds;
    nextStart_ = elapsed + seconds;
    if (last_ && !jumped && !(elapsed - *last_ >= interval - slackSeconds))
        return Announcement::none;
    last_ = elapsed;
    if (std::exchange(timingDeferred_, false))
        return Announcement::timingAndClock;
    return Announcement::clock;
}

} // namespace nuvlo::meeting
