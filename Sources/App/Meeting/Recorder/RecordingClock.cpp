#include "App/Meeting/Recorder/RecordingClock.h"

#include <algorithm>

namespace nuvlo::meeting {

RecordingClock::RecordingClock(audio::SecondsClock now)
    : now_(audio::secondsClockOrRuntime(std::move(now)))
{
}

double RecordingClock::spanLocked() const { return runningSince_ ? std::max(0.0, now_() - *runningSince_) : 0.0; }

void RecordingClock::start()
{
    std::lock_guard lock(mutex_);
    accumulatedSeconds_ = 0;
    runningSince_ = now_();
    hasStarted_ = true;
    isStopped_ = false;
}

void RecordingClock::stop()
{
    std::lock_guard lock(mutex_);
    accumulatedSeconds_ += spanLocked();
    runningSince_.reset();
    isStopped_ = hasStarted_;
}

void RecordingClock::pause()
{
    std::lock_guard lock(mutex_);
    if (isStopped_ || !runningSince_)
        return;
    accumulatedSeconds_ += spanLocked();
    runningSince_.reset();
}

void RecordingClock::resume()
{
    std::lock_guard lock(mutex_);
    if (hasStarted_ && !isStopped_ && !runningSince_)
        runningSince_ = now_();
}

double RecordingClock::elapsedSeconds() const
{
    std::lock_guard lock(mutex_);
    return accumulatedSeconds_ + spanLocked();
}

} // namespace nuvlo::meeting
