// What the system-audio side reaches of its recorder beyond what every live socket's owner does:
// the recording as it goes, the recording clock, the status line, a socket's close, and the end
// of a recording that cannot go on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "App/Meeting/Recorder/ConnectionState.h"
#include "App/Meeting/Recorder/LiveSocketSession.h"

namespace nuvlo::meeting {

class RecordingClock;

class SystemAudioSession : public virtual LiveSocketSession {
public:
    // The recorder as it is when asked.
    struct CaptureFacts {
        bool isRecording = false;
        bool isCapturePaused = false;
        bool isCleaningUp = false;
        bool microphoneEnabled = true;
        bool hasMicrophoneSocket = false;
        ConnectionState connectionState = ConnectionState::ready;
        // Raised by every stop and clean-up.
        std::uint64_t startGeneration = 0;
    };

    virtual CaptureFacts captureFacts() const = 0;
    virtual RecordingClock& recordingClock() = 0;
    virtual void showStatusMessage(std::string text) = 0;
    virtual void closeWithTerminate(Socket socket, std::function<void(std::function<void()>)> afterQueued) = 0;
    // Stops the recording, its post-stop actions included, and shows the error.
    virtual void failRecording() = 0;

protected:
    ~SystemAudioSession() = default;
};

} // namespace nuvlo::meeting
