// When a silent microphone is reclaimed, and when the user is warned about it; the defaults
// are the meeting recording engine's.
#pragma once

namespace nuvlo::audio {

struct SilentInputPolicy {
    // Unbroken silence before a reclaim, while fewer than `attemptsBeforeWarning` were made.
    double silenceBeforeReclaim = 8.0;
    int attemptsBeforeWarning = 3;
    // Unbroken silence before a further reclaim once the warning stands.
    double silenceBeforeReclaimWhileWarning = 30.0;

    bool operator==(const SilentInputPolicy&) const = default;
};

} // namespace nuvlo::audio
