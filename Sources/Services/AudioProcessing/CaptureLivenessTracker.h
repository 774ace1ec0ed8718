// While armed, when the last buffer arrived, so that a watchdog can tell a microphone that
// stopped delivering altogether. Marked on the audio thread, read on the main thread.
#pragma once

#include <mutex>
#include <optional>

#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::audio {

class CaptureLivenessTracker {
public:
    explicit CaptureLivenessTracker(SecondsClock clock = {});

    void arm();
    void markActivity();
    void disarm();
    bool hasReceivedActivity() const;
    // Since the last buffer, or since arming before the first; never negative; none while disarmed.
    std::optional<double> secondsSinceActivity() const;

private:
    SecondsClock clock_;
    mutable std::mutex mutex_;
    std::optional<double> armedAt_;
    std::optional<double> lastActivityAt_;
};

} // namespace nuvlo::audio
