// The system-audio side's sending state that the recorder keeps in step: the gate its sending
// thread reads under the state lock. The capture that sends through it comes with system audio.
#pragma once

#include <memory>
#include <mutex>

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::meeting {

class SystemAudioChunkSender {
public:
    struct Gate {
        bool isRecording = false;
        bool isReconnectInFlight = false;
        bool isCapturePaused = false;
        bool isStreamTimingReady = false;
        std::shared_ptr<net::WebSocketTask> transport;
    };

    // `change` runs under the state lock.
    template <typename Change>
    void updateGate(Change&& change)
    {
        std::lock_guard lock(stateLock_);
        change(gate_);
    }
    Gate gate() const
    {
        std::lock_guard lock(stateLock_);
        return gate_;
    }

private:
    mutable std::mutex stateLock_;
    Gate gate_;
};

} // namespace nuvlo::meeting
