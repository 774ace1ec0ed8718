#include "App/Meeting/Recorder/RecordingClock.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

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
    lastSpan_ = Span{*runningSince_, 0, std::nullopt};
    hasStarted_ = true;
    isStopped_ = false;
}

void RecordingClock::stop()
{
    std::lock_guard lock(mutex_);
    if (runningSince_)
        lastSpan_->until = now_();
    accumulatedSeconds_ += spanLocked();
    runningSince_.reset();
    isStopped_ = hasStarted_;
}

void RecordingClock::pause()
{
    std::lock_guard lock(mutex_);
    if (isStopped_ || !runningSince_)
        return;
    lastSpan_->until = now_();
    accumulatedSeconds_ += spanLocked();
    runningSince_.reset();
}

void RecordingClock::resume()
{
    std::lock_guard lock(mutex_);
    if (hasStarted_ && !isStopped_ && !runningSince_) {
        runningSince_ = now_();
        lastSpan_ = Span{*runningSince_, accumulatedSeconds_, std::nullopt};
    }
}

double RecordingClock::elapsedSeconds() const
{
    std::lock_guard lock(mutex_);
    return accumulatedSeconds_ + spanLocked();
}

double RecordingClock::elapsedSeconds(double moment) const
{
    std::lock_guard lock(mutex_);
    if (!lastSpan_)
        return accumulatedSeconds_;
    const auto& span = *lastSpan_;
    const double length = std::max(0.0, span.until.value_or(now_()) - span.since);
    return span.startElapsed + std::clamp(moment - span.since, 0.0, length);
}

std::string RecordingClock::timeText(double elapsedSeconds)
{
    const auto seconds = static_cast<long long>(std::trunc(std::max(0.0, elapsedSeconds)));
    return fmt::format("{:02d}:{:02d}", seconds / 60, seconds % 60);
}

} // namespace nuvlo::meeting
