// One system-audio recording, from its start to the close of its socket: its capture (the
// application's recorder, or the whole output's tap and recorder, with the meter of their level
// and what a suspension keeps for the resume), the sender that turns the recorders' blocks into
// chunks on the recording clock, and the live socket they go out on with its timing readiness,
// both kept in step with the sender's gate. A new recording is a new object. Main thread only,
// but for submit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Meeting/Recorder/SystemAudioChunkSender.h"
#include "App/Meeting/Recorder/SystemAudioMeterState.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Services/AudioProcessing/AudioProcess.h"
#include "Services/AudioProcessing/SecondsClock.h"
#include "Services/AudioProcessing/TapRecorderCore.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::audio {
class ProcessTap;
class ProcessTapRecorder;
class SystemOutputTap;
class SystemOutputTapRecorder;
} // namespace nuvlo::audio

namespace nuvlo::meeting {

class RecordingClock;

class SystemAudioRecording : public std::enable_shared_from_this<SystemAudioRecording> {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;

    struct Events {
        SystemAudioChunkSender::Events sender;
        // The running recorder's level as read and as the meter shows it, within 0…1.
        std::function<void(float reading, float shown)> levelChanged;
        // The running application recorder gave up.
        std::function<void(const std::string& message)> recorderFailed;
    };

    // `clock` outlives the recording.
    static std::shared_ptr<SystemAudioRecording> make(RecordingClock& clock, Events events, audio::SecondsClock uptime);
    ~SystemAudioRecording();

    // A recorder's float block and the recording clock's reading when its last sample was
    // captured, from any thread.
    void submit(std::shared_ptr<const std::string> floatAudio, double endElapsed)
    {
        sender_->submit(std::move(floatAudio), endElapsed);
    }
    SystemAudioChunkSender& sender() { return *sender_; }

    const Socket& socket() const { return socket_; }
    // The sender's transport follows.
    void setSocket(Socket socket);
    // Cancels the socket, if any, and lets go of it.
    void cancelSocket();
    bool timingReady() const { return timingReady_; }
    void setTimingReady(bool ready);
    // The socket's reconnection: the attempts since it last came back, and whether one is under
    // way, which holds the sender.
    int reconnectAttempt = 0;
    bool reconnectInFlight() const { return reconnectInFlight_; }
    void setReconnectInFlight(bool inFlight);

    // Each starts with the meter reset; throws the recorder's or the tap's error.
    void startProcessTapRecorder(const std::shared_ptr<audio::ProcessTap>& tap, const std::filesystem::path& file);
    void startGlobalOutputRecorder(const std::filesystem::path& file);
    // Stops whichever recorder runs and lets go of the whole output's tap; `stopped` runs once the
    // recorder has handed on every block it took.
    void stopRecorders(std::function<void()> stopped = {});
    bool isCapturing() const { return processTapRecorder_ || globalOutputRecorder_; }
    // The backup of the recorder that runs.
    std::optional<std::filesystem::path> recorderFile() const;
    const std::shared_ptr<audio::ProcessTapRecorder>& processTapRecorder() const { return processTapRecorder_; }
    void resetMeter() { meterState_.reset(); }

    // What a suspension keeps for the resume: the backups' folder and the application, none for
    // the whole output.
    std::optional<std::filesystem::path> pausedBackupDirectory;
    std::optional<audio::AudioProcess> pausedProcess;

private:
    SystemAudioRecording(RecordingClock& clock, Events events, audio::SecondsClock uptime);
    void observeLevel(runtime::Observable<float>& level);
    // Hands each block on with its place on the recording clock, read for the moment it was captured.
    audio::TapRecorderCore::Consumer blockConsumer();

    RecordingClock& clock_;
    Events events_;
    std::shared_ptr<SystemAudioChunkSender> sender_;
    Socket socket_;
    bool timingReady_ = false;
    bool reconnectInFlight_ = false;
    std::shared_ptr<audio::ProcessTapRecorder> processTapRecorder_;
    std::shared_ptr<audio::SystemOutputTap> globalOutputTap_;
    std::shared_ptr<audio::SystemOutputTapRecorder> globalOutputRecorder_;
    SystemAudioMeterState meterState_;
    runtime::Subscription levelObserver_;
};

} // namespace nuvlo::meeting
