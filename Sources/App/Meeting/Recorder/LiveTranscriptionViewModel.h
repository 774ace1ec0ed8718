// The meeting recorder of one meeting session: its published state, start-up and teardown, the
// start and stop of a recording, the live sockets' common opening and receive loop, capture control (pause, resume, cancel, the live switch), the
// replay after a reconnection, line assembly, the automation after a stop and the automatic start
// and end. What lives from a start to its stop belongs to that start's MicrophoneRecording and
// SystemAudioRecording, made at the start and handed on to their close at the stop. Main thread
// only; the capture path runs inside the recordings. Made with make(); its tasks hold it weakly.
// The microphone's input and socket, the system-audio side, post-processing, analysis and history are
// components it makes and owns: it publishes their values and answers their session interfaces
// (the last three's through RecorderComponentSessions), and its members of their names call into them.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/array.hpp>

#include "App/Meeting/Analysis/MeetingAnalysisValues.h"
#include "App/Meeting/History/MeetingHistoryValues.h"
#include "App/Meeting/PostProcessing/PostProcessingAutomation.h"
#include "App/Meeting/PostProcessing/PostProcessingValues.h"
#include "App/Meeting/Recorder/LiveLineAssembly.h"
#include "App/Meeting/Recorder/LiveTranscriptionConstants.h"
#include "App/Meeting/Recorder/LiveTranscriptionValues.h"
#include "App/Meeting/Recorder/MeetingLaunch.h"
#include "App/Meeting/Recorder/MicrophoneInputSession.h"
#include "App/Meeting/Recorder/MicrophoneSocketSession.h"
#include "App/Meeting/Recorder/RecordingSessionState.h"
#include "App/Meeting/Recorder/SystemAudioSession.h"
#include "App/Meeting/Recorder/SystemAudioValues.h"
#include "App/Meeting/Transcript/AudioSource.h"
#include "Models/AnalysisMode.h"
#include "Models/BackendMeetingTranscript.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo {
class APIClient;
namespace net {
class WebSocketTask;
} // namespace net
namespace audio {
class CaptureLivenessTracker;
class SilentInputTracker;
}
namespace platform::audio {
class AudioEngine;
class AudioEngineFactory;
} // namespace platform::audio
} // namespace nuvlo

namespace nuvlo::meeting {

class MeetingAnalysis;
class MeetingHistory;
class MeetingMicrophoneInput;
class MeetingMicrophoneSocket;
class MeetingPostProcessing;
class MeetingSystemAudio;
class MicrophoneBackupWriter;
class MicrophoneRecording;
class OutboundAudioRetention;
class RecorderComponentSessions;
class RecordingClock;
class SystemAudioChunkSender;
class SystemAudioRecording;
class SystemAudioState;
struct LiveTranscriptionResponse;

class LiveTranscriptionViewModel final : public std::enable_shared_from_this<LiveTranscriptionViewModel>,
                                   public LiveTranscriptionConstants,
                                   public LiveTranscriptionValues,
                                   public RecordingSessionState,
                                   public MeetingAnalysisValues,
                                   public PostProcessingValues,
                                   public MeetingHistoryValues,
                                   public SystemAudioValues,
                                   private SystemAudioSession,
                                   private MicrophoneSocketSession,
                                   private MicrophoneInputSession {
public:
    using TranscriptionSettings = MeetingTranscriptionSettings;
    using TranscriptionSettingsResponse = MeetingTranscriptionSettingsResponse;
    using Socket = std::shared_ptr<net::WebSocketTask>;
    using StopAutomationStep = PostProcessingAutomation::Step;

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

    // `isRecording` and `isCapturePaused` are assigned through these, whose observers run on every assignment.
    void setIsRecording(bool recording);
    void setIsCapturePaused(bool paused);
    // The loopback port on which the recorder's backend currently answers.
    std::int64_t backendPort() const;
    APIClient& client() const;

    // The system-audio side's: its current recording, its sender and its sources' state.
    MeetingSystemAudio& systemAudio() { return *systemAudio_; }
    SystemAudioChunkSender& systemAudioSender();
    SystemAudioRecording& systemAudioRecording();
    const std::shared_ptr<SystemAudioState>& systemAudioState() const;
    void setSelectedAudioProcess(std::optional<audio::AudioProcess> process);
    // The folder of the current recording's backups; none before the first start or when it
    // could not be made.
    std::optional<std::filesystem::path> recordingBackupFolder() const;

    // The current recording's; a stop hands the last one's on to its close.
    MicrophoneRecording& microphoneRecording() override { return *microphoneRecording_; }
    MeetingMicrophoneSocket& microphoneSocket() { return *microphoneSocket_; }
    OutboundAudioRetention& microphoneAudioRetention();
    RecordingClock& recordingClock() override { return *recordingClock_; }
    audio::SilentInputTracker& microphoneSilenceTracker();
    Socket microphoneWebSocketTask() const;
    bool microphoneStreamTimingReady() const;
    Socket systemAudioWebSocketTask() const;

    // Start-up and teardown.
    boost::asio::awaitable<void> initialize();
    boost::asio::awaitable<void> loadAvailableModels();
    boost::asio::awaitable<void> preinitializeBackendModels();
    boost::asio::awaitable<void> loadLiveTranscriptionDefault();
    void cleanupAllResources();

    // Recording start and stop. The start runs in a task of its own and ends when the recording
    // is announced or has failed.
    boost::asio::awaitable<void> startRecording();
    void stopRecording(bool runPostStopActions) override;
    // The quit's stop: the local side ends as a stop ends it, without the actions after a stop,
    // and the live sockets are told and closed; returns once they are, or after `bound`.
    void finishForTermination(runtime::Duration bound);
    bool isStartingRecording() const { return startingGeneration_.has_value(); }
    // A recording runs or a start is under way (from its admission on): either holds the meeting,
    // and what a recording refuses is refused meanwhile.
    bool isRecordingUnderWay() const { return isRecording.get() || isStartingRecording(); }
    // A cancel still discarding, its reset to come: no start begins meanwhile.
    bool isCancellingRecording() const { return cancelling_; }

    // The automation after a stop.
    void triggerStopAutomationIfNeeded(bool forceRetranscribe);
    boost::asio::awaitable<void> reloadJustFinishedMeetingAfterTailRetranscription(std::optional<std::string> sessionId,
                                                                                 std::set<std::string> meetingIds);

    // Post-processing and re-transcription: the post-processing's own.
    MeetingPostProcessing& postProcessing() { return *postProcessing_; }
    boost::asio::awaitable<void> runAutoAnalyze();

    // The history list, opening past meetings, their details and deleting: the history's own.
    MeetingHistory& history() { return *history_; }
    boost::asio::awaitable<void> loadMeetingHistory();
    boost::asio::awaitable<void> selectMeeting(std::string meetingId);
    void autoViewJustFinishedSession();
    void scheduleMeetingMetadataSave();
    boost::asio::awaitable<void> deleteMeeting(std::string id);

    // The shown meeting's session, which begins whenever another meeting is shown (opened, new or
    // resumed; the first at the recorder's making). What is asked about the shown meeting carries
    // its ticket, and the answer is shown only while that session is current; the beginning clears
    // the loading of the analyses list, which belonged to the meeting before.
    runtime::SessionTicket beginShownMeeting();
    runtime::SessionTicket shownMeetingTicket() const { return shownMeeting_.current(); }

    // New meeting and resuming.
    // "Meeting yyyy-MM-dd HH:mm" of the local time now.
    static std::string defaultMeetingName();
    boost::asio::awaitable<void> startNewMeeting();
    // Does nothing when the selected meeting has no next part (selectedMeetingNextPart()).
    boost::asio::awaitable<void> resumeSelectedMeeting();
    // The part a resume of the selected meeting records: 1 unless its list entry's members say
    // otherwise, none when their part indexes leave no part to follow.
    std::optional<int> selectedMeetingNextPart() const;
    // Where a resumed part starts on the timeline: after the lines shown and the entry's members,
    // or the entry's own duration when that is later.
    double computeResumeTimelineOffset(const MeetingListItem* listEntry) const;

    // Analysis models, runs and stored analyses: the analysis's own.
    MeetingAnalysis& analysis() { return *analysis_; }
    boost::asio::awaitable<void> loadAnalysisModels();
    boost::asio::awaitable<void> startMeetingAnalysis();
    boost::asio::awaitable<void> loadAnalysisHistory(std::string meetingId);
    void retryFailedAnalysisModes(const std::vector<AnalysisMode>& modes, std::optional<std::string> customInstructions);
    boost::asio::awaitable<void> viewAnalysis(std::string meetingId, std::string filename);

    // Transcript segments, order and the timeline splice.
    std::vector<TranscriptionLine> linesFromPostProcessingSegments(const boost::json::array& segments,
                                                                   AudioSource source) const;
    void applyWindowedRetranscription(const boost::json::array& segments, AudioSource source, double start, double end);
    void spliceWindow(const boost::json::array& segments, AudioSource source, double start, double end, double shift);

    // Automatic start and end: a detected meeting's start waits for the models, a calendar
    // meeting's records at once; either is refused while a recording is under way or a cancel runs.
    void armAutoStart(MeetingLaunch launch);
    void launchCalendarMeeting(MeetingLaunch launch);
    bool adoptAutoEndSource(const std::string& bundleID);
    void beginAutoEndCountdown(const std::string& bundleID, runtime::WallTime deadline, double totalSeconds);
    void endAutoEndCountdown(const std::string& bundleID);
    void dismissAutoEnd();
    // "Paused", "Recording and transcribing..." or "Recording (live transcription off)".
    std::string recordingStatusMessage() const override;

    // Capture control.
    void sendControlToActiveSockets(const std::string& text);
    void pauseCapture();
    boost::asio::awaitable<void> resumeCapture();
    boost::asio::awaitable<void> cancelActiveRecording();
    void setSessionLiveTranscriptionEnabled(bool enabled);
    boost::asio::awaitable<void> prepareLiveTranscriptionModels();
    void setSessionLiveEngineOverride(std::optional<std::string> engine);
    void handleLiveTranscriptionUnavailable();

    // Sessions and stream timing.
    void prepareFreshRecordingSession();
    void prepareResumeRecordingSession(std::string sessionId, double timelineOffsetSeconds, int recordingPartIndex,
                                       std::optional<std::string> resumedFromMeetingId);
    boost::asio::awaitable<void> sendNativeStreamTimingControl(AudioSource source, bool replayingRetainedAudio) override;

    // The live sockets' settings.
    boost::asio::awaitable<void> fetchTranscriptionSettings();

    // Retention and replay.
    boost::asio::awaitable<void> replayRetainedAudio(AudioSource source, Socket socket);
    void recordingStateDidChangeForAudioRetention(bool recording);

    // Errors, recording time and silence.
    // A failure of `socket` when it is no longer its source's current one is logged and changes nothing.
    void handleError(std::exception_ptr error, std::optional<AudioSource> source, Socket socket = nullptr);
    void startTimer();
    void updateRecordingTime();
    bool evaluateMicrophoneSilence();

    // Lines.
    void appendLiveLines(const std::vector<TranscriptionLine>& lines, AudioSource source) override;
    void updateCombinedTranscript();

    // The microphone engine of the current recording: the microphone input's.
    void setupAudioEngine();
    std::shared_ptr<platform::audio::AudioEngine> audioEngine() const;
    audio::CaptureLivenessTracker& microphoneLivenessTracker();

private:
    explicit LiveTranscriptionViewModel(Dependencies dependencies);
    // Every published member but the levels feeds objectWillChange.
    void feedChangeSignal();
    std::vector<runtime::Subscription> changeSignalFeeds_;

    // What the system-audio side reaches of the session.
    CaptureFacts captureFacts() const override;
    void showStatusMessage(std::string text) override;
    runtime::TaskScope& recorderTasks() override { return tasks_; }
    std::string openingSocketURL(AudioSource source, const std::string& sourceName, bool reconnecting) override;
    void failRecording() override;
    // What the microphone's socket reaches of the session.
    bool isRecoveringMicrophoneInput() const override;
    // What the microphone's input reaches of the session.
    bool systemAudioCaptures() const override;
    void cancelMicrophoneConnection() override;
    bool systemAudioGoesOn() const override;
    std::optional<LiveTranscriptionResponse> transcriptToApply(const std::string& text) override;
    // A failed announcement starts the source's socket recovery.
    boost::asio::awaitable<void> announceResumedTiming(AudioSource source);
    void startLiveModelPreparation();
    Socket makeLiveSocket(const std::string& url) const override;
    boost::asio::awaitable<void> awaitFirstLiveMessage(Socket socket, AudioSource source) override;
    std::string liveSocketURL(const std::optional<std::string>& meetingId, const std::string& sourceName,
                              bool reconnecting) const override;
    std::vector<std::filesystem::path> backupFoldersToDelete() const;
    void setMicrophoneSocket(Socket socket);
    void setMicrophoneStreamTimingReady(bool ready);
    void startRecordingBackup();
    bool isStaleStart(std::uint64_t generation) const { return startingGeneration_ != generation; }
    void endStart(std::uint64_t generation);
    // Cancels the connection and both recoveries and raises the generation they carry.
    void cancelMicrophoneRecoveries();
    void failStart(std::exception_ptr error);
    // Refused, a detected meeting's start is told so; an admitted one is under way at once.
    bool refusesStart(bool bound);
    std::optional<std::uint64_t> admitStart(bool bound);
    void applyLaunch(const MeetingLaunch& launch);
    boost::asio::awaitable<void> runAdmittedStart(std::uint64_t generation, std::optional<AutoEndBinding> binding);
    boost::asio::awaitable<void> runStart(std::uint64_t generation, std::optional<AutoEndBinding> binding);
    boost::asio::awaitable<void> beginStart(std::optional<AutoEndBinding> binding);
    boost::asio::awaitable<void> performArmedAutoStart(AutoEndBinding binding);
    void evaluateAcknowledgementStall();
    // Sends the terminate and closes, once `afterQueued` (when given) has called back: the audio
    // still on its way to this socket goes before the terminate. What `afterQueued` holds (the
    // stopped recording) is kept until the socket is closed.
    void closeWithTerminate(Socket socket, std::function<void(std::function<void()>)> afterQueued = {}) override;
    // A stop, each live socket handed to `endSocket` with what must be queued on it first.
    using AfterQueued = std::function<void(std::function<void()>)>;
    using SocketEnd = std::function<void(Socket, AfterQueued)>;
    void endRecording(bool runPostStopActions, const SocketEnd& endSocket);

    static boost::asio::awaitable<void> receiveLoop(std::weak_ptr<LiveTranscriptionViewModel> weak, Socket socket,
                                                    AudioSource source);
    static boost::asio::awaitable<void> acknowledgementWatchdog(std::weak_ptr<LiveTranscriptionViewModel> weak);

    Dependencies dependencies_;
    std::unique_ptr<RecordingClock> recordingClock_;
    // The current recording's microphone: its engine, trackers, writer, retention and socket; an
    // empty one between recordings.
    std::shared_ptr<MicrophoneRecording> microphoneRecording_;
    std::optional<runtime::TaskId> systemAudioConnectionTask_;
    // The last recording's writer, which a cancel waits for before its folder goes.
    std::shared_ptr<MicrophoneBackupWriter> microphoneBackup_;
    // The generation of the start that runs; a stop or a clean-up raises startGeneration_.
    std::uint64_t startGeneration_ = 0;
    std::optional<std::uint64_t> startingGeneration_;
    bool cancelling_ = false;
    std::optional<runtime::TaskId> connectionTask_;
    std::optional<runtime::TaskId> audioStallWatchdogTask_;
    std::optional<runtime::TaskId> timerTask_;
    std::optional<runtime::TaskId> globalLineBreakTimer_;
    LiveLineAssembly lineAssembly_{*this};
    runtime::SessionGuard shownMeeting_;
    // Made with the recorder, each with the part of it that it reaches.
    void makeComponents();
    std::unique_ptr<RecorderComponentSessions> componentSessions_;
    std::shared_ptr<MeetingAnalysis> analysis_;
    std::shared_ptr<MeetingPostProcessing> postProcessing_;
    std::shared_ptr<MeetingHistory> history_;
    std::shared_ptr<MeetingSystemAudio> systemAudio_;
    std::shared_ptr<MeetingMicrophoneSocket> microphoneSocket_;
    std::shared_ptr<MeetingMicrophoneInput> microphoneInput_;
    runtime::TaskScope tasks_{logContext};
};

} // namespace nuvlo::meeting
