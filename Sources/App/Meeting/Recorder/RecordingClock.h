// The recording's one time base: seconds of capture with pauses left out. Used from the capture
// threads and the main thread; every call holds the lock.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::meeting {

class RecordingClock {
public:
    // By default the runtime's monotonic clock.
    explicit RecordingClock(audio::SecondsClock now = {});

    // Restarts from 0.
    void start();
    void stop();
    void pause();
    void resume();
    double elapsedSeconds() const;
    // The reading at `moment` of the time base, within the current running span or the last one:
    // a moment before it reads as its start, one after it (or still to come) as its end.
    double elapsedSeconds(double moment) const;
    // "mm:ss" of a reading, whole seconds, none below 0.
    static std::string timeText(double elapsedSeconds);

private:
    // A running span: when it began, the reading then, and when it ended.
    struct Span {
        double since = 0;
        double startElapsed = 0;
        std::optional<double> until;
    };
    double spanLocked() const;

    audio::SecondsClock now_;
    mutable std::mutex mutex_;
    double accumulatedSeconds_ = 0;
    std::optional<double> runningSince_;
    std::optional<Span> lastSpan_;
    bool hasStarted_ = false;
    bool isStopped_ = false;
};

} // namespace nuvlo::meeting
