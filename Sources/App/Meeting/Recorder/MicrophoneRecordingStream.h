// The microphone audio of one recording on its way to the backend: the recording's backup
// writer, the retention of what the backend has not acknowledged, the socket it goes on with
// that socket's clock markers. Every block passes the writer and then the retention of this
// stream alone, so what the writer still holds when the recording stops reaches this
// recording's socket, and the next recording starts from nothing. From any thread: the socket
// and its readiness are kept under a lock.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/StreamClockMarker.h"
#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::meeting {

class MicrophoneBackupWriter;

class MicrophoneRecordingStream : public std::enable_shared_from_this<MicrophoneRecordingStream> {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;
    // An audio frame could not be sent on `socket`; from any thread.
    using SendFailed = std::function<void(const Socket& socket, std::exception_ptr failure)>;

    // Without a writer the blocks go straight to the retention.
    static std::shared_ptr<MicrophoneRecordingStream> make(std::shared_ptr<MicrophoneBackupWriter> backup,
                                                           audio::SecondsClock uptime, SendFailed sendFailed);

    // Through the writer, then the retention, which sends it while the socket is ready.
    void submit(std::shared_ptr<const std::string> pcm16, double startElapsed);
    // The chunk on `socket`, behind the deferred stream timing and a clock marker when they are due.
    void send(const OutboundAudioRetention::Chunk& chunk, const Socket& socket);
    // Runs `handler` once every block submitted before has been through the retention.
    void whenFlushed(std::function<void()> handler);

    Socket socket() const;
    void setSocket(Socket socket);
    bool timingReady() const;
    void setTimingReady(bool ready);
    OutboundAudioRetention& retention() { return retention_; }
    StreamClockMarker& marker() { return marker_; }
    const std::shared_ptr<MicrophoneBackupWriter>& backup() const { return backup_; }

private:
    MicrophoneRecordingStream(std::shared_ptr<MicrophoneBackupWriter> backup, audio::SecondsClock uptime,
                              SendFailed sendFailed);
    void sendRetained(std::shared_ptr<const std::string> pcm16, double startElapsed);

    std::shared_ptr<MicrophoneBackupWriter> backup_;
    OutboundAudioRetention retention_;
    StreamClockMarker marker_;
    SendFailed sendFailed_;
    mutable std::mutex mutex_;
    Socket socket_;
    bool timingReady_ = false;
};

} // namespace nuvlo::meeting
