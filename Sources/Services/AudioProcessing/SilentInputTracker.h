// While armed, since when the input has been silent without a break and whether any sound was
// heard, so that a microphone delivering only zeros can be noticed. Marked on the audio thread,
// read on the main thread.
#pragma once

#include <mutex>
#include <optional>

#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::audio {

class SilentInputTracker {
public:
    explicit SilentInputTracker(SecondsClock clock = {});

    void arm();
    void disarm();
    // The caller decides what silent means.
    void markBuffer(bool isSilent);
    // The length of the current silent run while armed, never negative.
    std::optional<double> silentDuration() const;
    bool hasHeardSignal() const;

private:
    SecondsClock clock_;
    mutable std::mutex mutex_;
    bool isArmed_ = false;
    std::optional<double> silentSince_;
    bool heardSignal_ = false;
};

} // namespace nuvlo::audio
