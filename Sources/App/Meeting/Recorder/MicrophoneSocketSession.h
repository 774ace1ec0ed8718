// What the microphone's socket reaches of its recorder beyond what every live socket's owner
// does: the current microphone recording, the other recovery and the source that decide its own,
// the sockets' address as it is, the status it shows, and the stop.
#pragma once

#include <optional>
#include <string>

#include "App/Meeting/Recorder/LiveSocketSession.h"

namespace nuvlo::meeting {

class MicrophoneRecording;

class MicrophoneSocketSession : public virtual LiveSocketSession {
public:
    virtual MicrophoneRecording& microphoneRecording() = 0;
    // The input's recovery runs, and reconnects the socket itself.
    virtual bool isRecoveringMicrophoneInput() const = 0;
    // System audio records on without the microphone: it is offered and its socket is open.
    virtual bool systemAudioGoesOn() const = 0;
    virtual std::string liveSocketURL(const std::optional<std::string>& meetingId, const std::string& sourceName,
                                      bool reconnecting) const = 0;
    virtual std::string recordingStatusMessage() const = 0;
    virtual void stopRecording(bool runPostStopActions) = 0;

protected:
    ~MicrophoneSocketSession() = default;
};

} // namespace nuvlo::meeting
