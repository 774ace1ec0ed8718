// The microphone's input of the current recording: the engine's set-up and stop, the liveness
// watchdog that restarts an engine that stopped delivering and gives it up after repeated stalls,
// the reclaim of an input gone silent, and the recovery after a device change, which reconnects
// the microphone's socket and restarts the engine. It makes each recording's MicrophoneRecording
// with the events that lead here; the recording itself is the recorder's. It writes the
// recorder's values it shows, and its tasks run in the recorder's scope. Main thread only. Made
// with std::make_shared; its tasks hold it weakly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/TaskScope.h"
#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::audio {
struct SilentInputPolicy;
}

namespace nuvlo::platform::audio {
class AudioEngineFactory;
}

namespace nuvlo::meeting {

class MeetingMicrophoneSocket;
class MicrophoneBackupWriter;
class MicrophoneInputSession;
class MicrophoneRecording;
struct LiveTranscriptionValues;

class MeetingMicrophoneInput : public std::enable_shared_from_this<MeetingMicrophoneInput> {
public:
    // Its log lines keep the recorder's context.
    static constexpr const char* logContext = "LiveTranscriptionViewModel";

    struct Parts {
        MicrophoneInputSession& session;
        LiveTranscriptionValues& values;
        MeetingMicrophoneSocket& socket;
        // The recorder's, which tests may change while it lives.
        const audio::SilentInputPolicy& silencePolicy;
        std::shared_ptr<platform::audio::AudioEngineFactory> engines;
        audio::SecondsClock uptime;
    };

    explicit MeetingMicrophoneInput(Parts parts);
    ~MeetingMicrophoneInput();
    MeetingMicrophoneInput(const MeetingMicrophoneInput&) = delete;
    MeetingMicrophoneInput& operator=(const MeetingMicrophoneInput&) = delete;

    std::shared_ptr<MicrophoneRecording> makeMicrophoneRecording(std::shared_ptr<MicrophoneBackupWriter> backup);
    // A tap in the device's format whose buffers become 16 kHz mono 16-bit blocks for the backup
    // and then the retention, watched for liveness.
    void setupAudioEngine();
    void stopMicrophoneAudioEngine();
    void recoverMicrophoneCaptureAfterDeviceChange();
    void evaluateMicrophoneLiveness();
    // Restarts an input silent for too long and says so after repeated attempts; true when it did.
    bool evaluateMicrophoneSilence();
    bool isRecovering() const;
    void cancelRecovery();

private:
    void startMicrophoneLivenessWatchdog();
    void failMicrophone(const std::string& message);
    static boost::asio::awaitable<void> inputRecoveryTask(std::weak_ptr<MeetingMicrophoneInput> weak,
                                                          std::uint64_t generation);

    Parts parts_;
    std::optional<runtime::TaskId> livenessWatchdogTask_;
    std::optional<runtime::TaskId> recoveryTask_;
};

} // namespace nuvlo::meeting
