// The recording's one time base: seconds of capture with pauses left out, and for each source
// when a stream clock marker is due (at most one per 2 s, always after a reset). Used from the
// capture threads and the main thread; every call holds the lock.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "App/Meeting/Recorder/AudioSource.h"
#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::meeting {

class RecordingClock {
public:
    static constexpr double markerInterval = 2.0;

    // By default the runtime's monotonic clock.
    explicit RecordingClock(audio::SecondsClock now = {});

    // Restarts from 0 and forgets the markers.
    void start();
    void stop();
    void pause();
    void resume();
    double elapsedSeconds() const;
    void resetMarker(AudioSource source);
    // True when a marker is due at `elapsed` for `source`, which it then records.
    bool claimMarker(AudioSource source, double elapsed);

private:
    double spanLocked() const;

    audio::SecondsClock now_;
    mutable std::mutex mutex_;
    double accumulatedSeconds_ = 0;
    std::optional<double> runningSince_;
    bool hasStarted_ = false;
    bool isStopped_ = false;
    std::map<AudioSource, double> lastMarkerElapsed_;
};

} // namespace nuvlo::meeting
