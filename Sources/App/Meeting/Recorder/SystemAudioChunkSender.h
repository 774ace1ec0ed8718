// The path of system audio from the tap recorders to its live socket: float blocks become
// 16-bit chunks of 100 ms on the sender's own strand, each placed on the recording clock, kept in
// the sender's retention and sent while the gate allows, behind the socket's clock markers. Each
// recording has its own sender. The gate is the recorder's state copied under the state lock; a
// missing socket and a failed send are reported at most once a second.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "App/Meeting/Recorder/CaptureTimeline.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/StreamClockMarker.h"
#include "App/Meeting/Recorder/SystemAudioChunkTransport.h"
#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::meeting {

class RecordingClock;

class SystemAudioChunkSender : public std::enable_shared_from_this<SystemAudioChunkSender> {
public:
    static constexpr std::size_t chunkBytes = 3'200;
    static constexpr double reportIntervalSeconds = 1.0;

    struct Gate {
        bool isRecording = false;
        bool isReconnectInFlight = false;
        bool isCapturePaused = false;
        bool isStreamTimingReady = false;
        std::shared_ptr<SystemAudioChunkTransport> transport;
    };

    // Both may be called from any thread.
    struct Events {
        std::function<void()> socketMissing;
        std::function<void(std::string)> sendFailed;
    };

    // `clock` outlives the sender; `uptime` defaults to the runtime's monotonic clock.
    static std::shared_ptr<SystemAudioChunkSender> make(RecordingClock& clock, Events events,
                                                        audio::SecondsClock uptime = {});
    ~SystemAudioChunkSender();

    // From any thread; returns at once. The block is placed on the recording's capture timeline
    // by `endElapsed`, the recording clock's reading when its last sample was captured (never
    // ahead of the clock's reading now), however late it comes; one the gate drops (not
    // recording, paused) takes no place.
    void submit(std::shared_ptr<const std::string> floatAudio, double endElapsed);
    // The clock goes on with the next recording: blocks that come later end by this reading.
    void recordingStopped();
    // Runs `handler` on the strand once every block submitted before is processed.
    void whenIdle(std::function<void()> handler);

    OutboundAudioRetention::ReplayResult replayRetainedAudio(const std::function<void(std::optional<double>)>& timing,
                                                             const std::shared_ptr<SystemAudioChunkTransport>& transport);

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
    OutboundAudioRetention& retention() { return retention_; }
    StreamClockMarker& marker() { return marker_; }

    // Little-endian float32 in, little-endian int16 out: non-finite is 0, the scale symmetric.
    static std::string int16Samples(std::string_view float32);

private:
    struct Strand;
    SystemAudioChunkSender(RecordingClock& clock, Events events, audio::SecondsClock uptime);

    // Strand only: where the block ends on the timeline.
    double placedEnd(const std::string& floatAudio, double endElapsed);
    // Strand only: drops the block, or places it and keeps and sends its chunks.
    void process(const std::string& floatAudio, double capturedEnd);
    void sendChunk(const OutboundAudioRetention::Chunk& chunk, const std::shared_ptr<SystemAudioChunkTransport>& transport);
    void handleSendResult(std::exception_ptr failure);
    // True when the last report at `last` is a second old or none was made; then records now.
    bool claimReport(std::optional<double>& last);

    OutboundAudioRetention retention_;
    StreamClockMarker marker_;
    RecordingClock& clock_;
    Events events_;
    audio::SecondsClock uptime_;
    std::unique_ptr<Strand> strand_;
    mutable std::mutex stateLock_;
    Gate gate_;
    std::optional<double> lastSocketMissingReport_;
    std::optional<double> lastSendFailedReport_;
    std::optional<double> stoppedElapsed_;
    // Strand only.
    CaptureTimeline timeline_;
};

} // namespace nuvlo::meeting
