// The small progress line of one re-transcribed window: which source and stretch, how far it got,
// and the text shown. A delayed clear removes only the status it was scheduled for (same id).
#pragma once

#include <string>

#include "App/Meeting/Transcript/AudioSource.h"

namespace nuvlo::meeting {

enum class WindowRetranscriptionPhase { running, applying, completed, failed };

struct WindowRetranscriptionStatus {
    std::string id;  // a UUID text
    AudioSource source = AudioSource::microphone;
    double start = 0;
    double end = 0;
    WindowRetranscriptionPhase phase = WindowRetranscriptionPhase::running;
    std::string message;

    // "Improving Microphone transcript...", "Updating …", "Improved …" or "Could not improve …".
    static std::string messageFor(WindowRetranscriptionPhase phase, AudioSource source);
    // A 200 answer without a usable "segments" list.
    static std::string unreadableMessage(AudioSource source);

    bool operator==(const WindowRetranscriptionStatus&) const = default;
};

} // namespace nuvlo::meeting
