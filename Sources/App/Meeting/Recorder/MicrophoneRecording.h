// One microphone recording, from its start to the close of its socket: the engine and its tap,
// the block converter, the liveness and silence trackers, the capture timeline that places each
// block by when it was captured, and the stream (backup writer, retention, socket) its blocks go
// out on. A new recording is a new object; the engine may be set up and stopped again within one
// recording (a reclaim, a device change), and a stop hands the converter's tail to the stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "App/Meeting/Recorder/CaptureTimeline.h"
#include "App/Meeting/Recorder/MicrophoneRecordingStream.h"
#include "Services/AudioProcessing/CaptureLivenessTracker.h"
#include "Services/AudioProcessing/SecondsClock.h"
#include "Services/AudioProcessing/SilentInputTracker.h"

namespace nuvlo::platform::audio {
class AudioEngine;
class AudioEngineFactory;
class PCMBuffer;
struct AudioTimeStamp;
} // namespace nuvlo::platform::audio

namespace nuvlo::meeting {

class MicrophoneBackupWriter;
class MicrophoneBlockConverter;
class RecordingClock;

class MicrophoneRecording : public std::enable_shared_from_this<MicrophoneRecording> {
public:
    static constexpr double sampleRate = 16'000;
    static constexpr std::uint32_t bufferFrames = 1'600;

    struct Events {
        // Each converted block's level, on the capture thread.
        std::function<void(float)> levelChanged;
        // The running engine's configuration changed; on the main thread.
        std::function<void()> deviceChanged;
        MicrophoneRecordingStream::SendFailed sendFailed;
    };

    // Without a writer the blocks go straight to the retention. `clock` outlives the recording.
    static std::shared_ptr<MicrophoneRecording> make(std::shared_ptr<MicrophoneBackupWriter> backup, RecordingClock& clock,
                                                     audio::SecondsClock uptime, Events events);
    ~MicrophoneRecording();
    MicrophoneRecording(const MicrophoneRecording&) = delete;
    MicrophoneRecording& operator=(const MicrophoneRecording&) = delete;

    // A new engine with a tap whose buffers become blocks of this recording; throws when the
    // device has no format the converter can take or the engine cannot start (the engine is
    // kept for the stop).
    void startEngine(platform::audio::AudioEngineFactory& engines);
    // Its tail handed on, the engine paused and let go; the trackers disarmed.
    void stopEngine();
    // Removes the tap, so that no delivery runs after it.
    void removeTap();

    const std::shared_ptr<platform::audio::AudioEngine>& engine() const { return engine_; }
    MicrophoneRecordingStream& stream() { return *stream_; }
    const MicrophoneRecordingStream& stream() const { return *stream_; }
    audio::CaptureLivenessTracker& livenessTracker() { return livenessTracker_; }
    audio::SilentInputTracker& silenceTracker() { return silenceTracker_; }

    // The engine's watchdog, main thread only: the stalls recovered since the engine last
    // delivered, and the restarts of an engine that went silent.
    int stallRecoveryCount = 0;
    int silenceReclaimAttempts = 0;
    // The live socket's reconnection, main thread only: the attempts since the socket last came
    // back, and whether a recovery is under way.
    int reconnectAttempt = 0;
    bool reconnectInFlight = false;

private:
    MicrophoneRecording(std::shared_ptr<MicrophoneBackupWriter> backup, RecordingClock& clock, audio::SecondsClock uptime,
                        Events events);
    void capture(MicrophoneBlockConverter& converter, const platform::audio::PCMBuffer& buffer,
                 const platform::audio::AudioTimeStamp& when);
    // Removes the tap and hands the converter's tail to the stream, behind what its writer holds.
    void drainCapture();

    RecordingClock& clock_;
    Events events_;
    std::shared_ptr<MicrophoneRecordingStream> stream_;
    audio::CaptureLivenessTracker livenessTracker_;
    audio::SilentInputTracker silenceTracker_;
    std::shared_ptr<platform::audio::AudioEngine> engine_;
    // Tap-private: replaced with each engine set-up, drained when the engine stops.
    std::shared_ptr<MicrophoneBlockConverter> converter_;
    // Tap-private, kept from engine to engine: the removal of a tap waits out its delivery.
    CaptureTimeline timeline_;
};

} // namespace nuvlo::meeting
