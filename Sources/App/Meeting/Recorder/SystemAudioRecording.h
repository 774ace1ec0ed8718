// One system-audio recording, from its start to the close of its socket: the sender that turns
// the recorders' blocks into chunks on the recording clock, and the live socket they go out on
// with its timing readiness, both kept in step with the sender's gate. A new recording is a new
// object. Main thread only, but for submit.
#pragma once

#include <memory>
#include <string>

#include "App/Meeting/Recorder/SystemAudioChunkSender.h"
#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::meeting {

class RecordingClock;

class SystemAudioRecording {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;

    // `clock` outlives the recording.
    static std::shared_ptr<SystemAudioRecording> make(RecordingClock& clock, SystemAudioChunkSender::Events events,
                                                      audio::SecondsClock uptime);

    // A recorder's float block, from any thread.
    void submit(std::shared_ptr<const std::string> floatAudio) { sender_->submit(std::move(floatAudio)); }
    SystemAudioChunkSender& sender() { return *sender_; }

    const Socket& socket() const { return socket_; }
    // The sender's transport follows.
    void setSocket(Socket socket);
    // Cancels the socket, if any, and lets go of it.
    void cancelSocket();
    bool timingReady() const { return timingReady_; }
    void setTimingReady(bool ready);

private:
    SystemAudioRecording(RecordingClock& clock, SystemAudioChunkSender::Events events, audio::SecondsClock uptime);

    std::shared_ptr<SystemAudioChunkSender> sender_;
    Socket socket_;
    bool timingReady_ = false;
};

} // namespace nuvlo::meeting
