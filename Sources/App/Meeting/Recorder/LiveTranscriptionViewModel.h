// The meeting recorder of one meeting session: its published state, the microphone's live
// transcription socket with its recovery, the audio kept until the backend acknowledges it and
// replayed after a reconnection, the recording's time base, its error handling, recording time
// and microphone silence. Main thread only, but for the capture path, which reaches only the
// companions that carry their own locks (retention, clock, silence tracker, send gate). Made
// with make(); its tasks hold it weakly.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Meeting/Recorder/AudioSource.h"
#include "App/Meeting/Recorder/MeetingTranscriptionSettings.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/TranscriptionLine.h"
#include "App/Meeting/Recorder/TranscriptionState.h"
#include "Models/BackendMeetingTranscript.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/AudioProcessing/SilentInputPolicy.h"
#include "Services/AudioProcessing/SilentInputTracker.h"

namespace nuvlo {
class APIClient;
namespace net {
class WebSocketTask;
struct WebSocketMessage;
} // namespace net
namespace platform::audio {
class AudioEngine;
class AudioEngineFactory;
} // namespace platform::audio
} // namespace nuvlo

namespace nuvlo::meeting {

enum class ConnectionState { ready, recording, error, connecting };

class LiveTranscriptionViewModel : public std::enable_shared_from_this<LiveTranscriptionViewModel> {
public:
    using TranscriptionSettings = MeetingTranscriptionSettings;
    using TranscriptionSettingsResponse = MeetingTranscriptionSettingsResponse;
    using Socket = std::shared_ptr<net::WebSocketTask>;
    enum class RecordingMode { fresh, resume };
    enum class StopAutomationStep { analyze, retranscribe };

    static constexpr const char* logContext = "LiveTranscriptionViewModel";
    static constexpr const char* asrPath = "/whisper-live/asr";
    static constexpr double connectionTimeoutSeconds = 30;
    static constexpr int reconnectGiveUpAttempt = 360;
    static constexpr double acknowledgementWatchdogSeconds = 5;
    static constexpr double acknowledgementStallSeconds = 30;
    // A live socket whose frame writes make no progress this long counts as lost.
    static constexpr double writeStallSeconds = 30;
    static constexpr double captureSampleRate = 16'000;
    static constexpr std::uint32_t captureBufferFrames = 1'600;
    static inline const std::pair<const char*, const char*> audioAcknowledgmentQueryItem{"audio_ack", "true"};

    struct Dependencies {
        // The process's client when none is given.
        APIClient* client = nullptr;
        // The platform's engines when none is given.
        std::shared_ptr<platform::audio::AudioEngineFactory> audioEngines;
        // The runtime's monotonic clock when none is given.
        audio::SecondsClock uptime;
    };

    static std::shared_ptr<LiveTranscriptionViewModel> make(Dependencies dependencies);
    static std::shared_ptr<LiveTranscriptionViewModel> make();
    ~LiveTranscriptionViewModel();
    LiveTranscriptionViewModel(const LiveTranscriptionViewModel&) = delete;
    LiveTranscriptionViewModel& operator=(const LiveTranscriptionViewModel&) = delete;

    // Published state.
    runtime::Observable<bool> isRecording{false};
    runtime::Observable<bool> isCapturePaused{false};
    runtime::Observable<ConnectionState> connectionState{ConnectionState::ready};
    runtime::Observable<std::string> statusMessage;
    runtime::Observable<TranscriptionState> transcriptionState{TranscriptionState::loadingModels};
    runtime::Observable<double> accumulatedDuration{0};
    runtime::Observable<std::optional<std::string>> lastTriggerReason;
    runtime::Observable<std::vector<TranscriptionLine>> transcriptionLines;
    runtime::Observable<std::vector<TranscriptionLine>> microphoneTranscript;
    runtime::Observable<std::vector<TranscriptionLine>> systemAudioTranscript;
    runtime::Observable<std::string> recordingTimeString{"00:00"};
    runtime::Observable<std::string> meetingName;
    runtime::Observable<std::string> meetingPurpose;
    runtime::Observable<std::string> meetingParticipants;
    runtime::Observable<std::optional<std::string>> microphoneMeetingId;
    runtime::Observable<std::optional<std::string>> systemAudioMeetingId;
    runtime::Observable<std::optional<std::string>> selectedMeetingId;
    runtime::Observable<bool> isViewingPastMeeting{false};
    runtime::Observable<std::optional<BackendMeetingTranscript>> loadedMeetingTranscript;
    runtime::Observable<bool> enableMicrophone{true};
    runtime::Observable<bool> isSystemAudioAvailable{false};
    runtime::Observable<bool> sessionAutoRetranscribeOnStop{false};
    runtime::Observable<bool> sessionAutoRetranscribeDuringRecording{false};
    runtime::Observable<bool> sessionAutoAnalyzeOnComplete{false};
    runtime::Observable<std::vector<std::string>> sessionAutoAnalyzeModes;
    runtime::Observable<std::string> sessionAutoAnalyzeCustomInstructions;
    runtime::Observable<std::string> sessionAutoAnalyzeTiming{"after"};
    runtime::Observable<bool> sessionLiveTranscriptionEnabled{true};
    runtime::Observable<std::optional<std::string>> sessionLiveEngineOverride;
    runtime::Observable<bool> isMicrophoneSilent{false};
    runtime::Observable<bool> hasRecordedAudio{false};
    runtime::Observable<std::string> postProcessingModel;
    // The steps a stop hands to the stop automation, in order (their runs come with analysis
    // and post-processing).
    runtime::EventSubject<std::vector<StopAutomationStep>> stopAutomationSteps;

    // Session state.
    std::optional<runtime::WallTime> recordingStartTime;
    std::optional<std::string> sessionId;
    RecordingMode recordingMode = RecordingMode::fresh;
    double resumeTimelineOffsetSeconds = 0;
    int recordingPartIndex = 0;
    std::optional<std::string> resumedFromMeetingId;
    std::optional<TranscriptionSettings> transcriptionSettings;
    bool sessionAutomationSeeded = false;
    std::int64_t sessionRetranscribeWindowSeconds = 600;
    bool liveTranscriptionWasDisabledThisPart = false;
    int microphoneReconnectAttempt = 0;
    bool microphoneReconnectInFlight = false;
    std::uint64_t microphoneRecoveryGeneration = 0;
    int microphoneSilenceReclaimAttempts = 0;
    audio::SilentInputPolicy microphoneSilencePolicy;

    OutboundAudioRetention& microphoneAudioRetention() { return *microphoneAudioRetention_; }
    RecordingClock& recordingClock() { return *recordingClock_; }
    audio::SilentInputTracker& microphoneSilenceTracker() { return *microphoneSilenceTracker_; }
    Socket microphoneWebSocketTask() const;
    bool microphoneStreamTimingReady() const;
    bool hasMicrophoneRecoveryTask() const;

    // Recording start and stop (the least that runs: the microphone only).
    boost::asio::awaitable<void> startRecording();
    void stopRecording(bool runPostStopActions);
    void triggerStopAutomationIfNeeded(bool forceRetranscribe);
    // "Paused", "Recording and transcribing..." or "Recording (live transcription off)".
    std::string recordingStatusMessage() const;
    boost::asio::awaitable<void> connectMicrophoneForRecording();

    // Sessions and stream timing.
    void prepareFreshRecordingSession();
    void prepareResumeRecordingSession(std::string sessionId, double timelineOffsetSeconds, int recordingPartIndex,
                                       std::optional<std::string> resumedFromMeetingId);
    std::vector<std::pair<std::string, std::string>> resumeRecordingQueryItems() const;
    boost::asio::awaitable<void> sendNativeStreamTimingControl(AudioSource source, bool replayingRetainedAudio);

    // The microphone socket.
    boost::asio::awaitable<void> fetchTranscriptionSettings();
    // "ws://localhost:<port>/whisper-live/asr?…" with the microphone's query items.
    std::string microphoneSocketURL() const;
    boost::asio::awaitable<void> startListening();
    boost::asio::awaitable<void> reconnectWebSocket();
    void recoverMicrophoneWebSocket(const std::string& reason);
    void recoverSystemAudioWebSocket(const std::string& reason);
    // A server message's text, as the first of a microphone connection or a later one.
    void processTranscriptionMessage(const std::string& text);
    void processMicrophoneTranscriptionMessage(const std::string& text);
    // One message of a microphone socket's receive loop: acknowledgements count only on the
    // current socket; anything else is transcript.
    void handleMicrophoneMessage(const Socket& socket, const net::WebSocketMessage& message);

    // Retention and replay.
    void sendMicrophoneChunk(const OutboundAudioRetention::Chunk& chunk, const Socket& socket);
    boost::asio::awaitable<void> replayRetainedAudio(AudioSource source, Socket socket);
    void recordingStateDidChangeForAudioRetention(bool recording);

    // Errors, recording time and silence.
    void handleError(std::exception_ptr error, std::optional<AudioSource> source);
    void startTimer();
    void updateRecordingTime();
    static std::string recordingTimeText(double elapsedSeconds);
    bool evaluateMicrophoneSilence();

    // Lines (the least that runs: appended in order, combined by timeline).
    void appendLiveLines(const std::vector<TranscriptionLine>& lines, AudioSource source);
    void updateCombinedTranscript();

    // The microphone engine: a tap at 16 kHz mono whose buffers go to the retention.
    void setupAudioEngine();
    void stopMicrophoneAudioEngine();
    void recoverMicrophoneCaptureAfterDeviceChange();
    std::shared_ptr<platform::audio::AudioEngine> audioEngine() const { return audioEngine_; }

private:
    // What the capture path reads off the main thread: the current socket and whether audio may go on it.
    struct SendGate {
        mutable std::mutex mutex;
        Socket socket;
        bool timingReady = false;
    };

    explicit LiveTranscriptionViewModel(Dependencies dependencies);

    APIClient& client() const;
    void setMicrophoneSocket(Socket socket);
    void setMicrophoneStreamTimingReady(bool ready);
    void submitMicrophoneAudio(std::shared_ptr<const std::string> bytes, double durationSeconds);
    void receiveMicrophoneMessages();
    void giveUpMicrophoneRecovery();
    void evaluateAcknowledgementStall();
    void closeWithTerminate(Socket socket);

    static boost::asio::awaitable<void> receiveLoop(std::weak_ptr<LiveTranscriptionViewModel> weak, Socket socket);
    static boost::asio::awaitable<void> recoveryTask(std::weak_ptr<LiveTranscriptionViewModel> weak,
                                                     std::uint64_t generation);
    static boost::asio::awaitable<void> acknowledgementWatchdog(std::weak_ptr<LiveTranscriptionViewModel> weak);
    static boost::asio::awaitable<void> recordingTimer(std::weak_ptr<LiveTranscriptionViewModel> weak);

    Dependencies dependencies_;
    std::unique_ptr<OutboundAudioRetention> microphoneAudioRetention_;
    std::unique_ptr<RecordingClock> recordingClock_;
    std::unique_ptr<audio::SilentInputTracker> microphoneSilenceTracker_;
    SendGate microphoneGate_;
    std::shared_ptr<platform::audio::AudioEngine> audioEngine_;
    std::optional<runtime::TaskId> connectionTask_;
    std::optional<runtime::TaskId> microphoneWebSocketRecoveryTask_;
    std::optional<runtime::TaskId> microphoneInputRecoveryTask_;
    std::optional<runtime::TaskId> audioStallWatchdogTask_;
    std::optional<runtime::TaskId> timerTask_;
    std::optional<runtime::TaskId> globalLineBreakTimer_;
    runtime::Subscription isRecordingObserver_;
    runtime::TaskScope tasks_{logContext};
};

} // namespace nuvlo::meeting
