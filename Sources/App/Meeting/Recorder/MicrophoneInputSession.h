// What the microphone's input reaches of its recorder: the current microphone recording, the
// task scope and clock it runs on, the status it shows, whether system audio carries the recording
// without it, and the microphone socket's connection that a device change supersedes.
#pragma once

#include <string>

namespace nuvlo::runtime {
class TaskScope;
}

namespace nuvlo::meeting {

class MicrophoneRecording;
class RecordingClock;

class MicrophoneInputSession {
public:
    virtual MicrophoneRecording& microphoneRecording() = 0;
    virtual runtime::TaskScope& recorderTasks() = 0;
    virtual RecordingClock& recordingClock() = 0;
    virtual std::string recordingStatusMessage() const = 0;
    // System audio is offered and captures, so the recording goes on without the microphone.
    virtual bool systemAudioCaptures() const = 0;
    virtual void cancelMicrophoneConnection() = 0;

protected:
    ~MicrophoneInputSession() = default;
};

} // namespace nuvlo::meeting
