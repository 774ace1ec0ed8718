// The voice socket as the capture thread sees it: the task to send microphone frames on, whether
// audio may flow, and how many frames the socket has not finished writing. Every member may be
// used from any thread; the lock is never held while sending.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo {

class VoiceSocketBox : public std::enable_shared_from_this<VoiceSocketBox> {
public:
    // 4 s of 80 ms frames; beyond it frames are dropped, not queued.
    static constexpr int maxInFlight = 50;

    void setTask(std::shared_ptr<net::WebSocketTask> task);
    // Drops the task and stops audio: nothing more is sent.
    void clear();
    void setAudioEnabled(bool enabled);
    bool audioEnabled() const;
    int inFlight() const;

    // Sends one microphone frame when audio is enabled, a task exists and fewer than
    // `maxInFlight` frames are unfinished; drops it otherwise.
    void sendAudio(std::string frame);

private:
    mutable std::mutex lock_;
    std::shared_ptr<net::WebSocketTask> task_;
    bool audioEnabled_ = false;
    int inFlight_ = 0;
};

} // namespace nuvlo
