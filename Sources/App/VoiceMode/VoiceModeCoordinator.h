// The one owner of voice mode: when a session runs, its engine, socket and output route, the
// backend's events, the end of the connection with its reconnect back-off, the backend's
// switched-on setting, mute, the pause while a meeting or another feature records, and voiceprint
// enrollment.
// Its state is published for the panel and the status item. Main thread only; every delay,
// poll and wait is on the runtime's clock. Each voice session (a start or an enrollment with its
// status read, each reconnect attempt, the launch-time read) is one session of the
// coordinator's guard; its callbacks and late steps act only while it is the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/VoiceMode/VoiceModePhase.h"
#include "App/VoiceMode/VoiceModeSession.h"
#include "App/VoiceMode/VoiceOutputRoute.h"
#include "App/VoiceMode/VoiceServerEvent.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;
class VoiceAudioEngine;
class VoiceOutputRouteMonitor;

class VoiceModeCoordinator : public std::enable_shared_from_this<VoiceModeCoordinator> {
public:
    static constexpr const char* mutedText = "Voice Mode is muted and has released the microphone.";
    static constexpr const char* meetingText = "A meeting is being recorded, so Voice Mode is paused.";
    static constexpr const char* recordingText = "Another recording is using the microphone, so Voice Mode is paused.";
    static constexpr const char* unfinishedEnrollmentText = "Voiceprint setup ended before it finished.";
    static constexpr const char* enrollmentRefusedText = "Finish the other recording before setting up your voiceprint.";
    static constexpr const char* notInstalledText = "Install the Voice Mode download first.";
    static constexpr const char* sessionActiveText = "Another Voice Mode session is already running.";
    static constexpr int maxReconnectAttempts = 20;

    // The process's coordinator, made on first use over `client` (the process's when none); a test
    // installs its own in sharedSlot().
    static VoiceModeCoordinator& shared(APIClient* client = nullptr);
    static std::shared_ptr<VoiceModeCoordinator>& sharedSlot();
    // Observes the meeting recorders' notification from now on.
    static std::shared_ptr<VoiceModeCoordinator> make(APIClient& client);
    ~VoiceModeCoordinator();

    runtime::Observable<VoiceModePhase> phase;
    runtime::Observable<std::optional<VoiceEnrollmentProgress>> enrollmentProgress;
    runtime::Observable<std::optional<std::string>> lastEnrollmentResult;
    runtime::Observable<VoiceOutputRoute> outputRoute{VoiceOutputRoute::unknown};
    runtime::Observable<bool> isMuted{false};
    // The microphone level, 0 … 1, sent on the main thread.
    runtime::EventSubject<float> inputLevelSubject;

    VoiceOutputRouteMonitor& routeMonitor() { return *routeMonitor_; }
    bool wantsRunning() const { return wantsRunning_; }
    const std::shared_ptr<VoiceAudioEngine>& engine() const { return engine_; }
    const std::shared_ptr<VoiceModeSession>& session() const { return session_; }

    boost::asio::awaitable<void> start();
    boost::asio::awaitable<void> stop();
    // At quit: tears everything down, sends nothing, keeps the backend's switched-on setting.
    void stopForTermination();
    boost::asio::awaitable<void> resumeIfEnabledAtLaunch();
    void setMuted(bool muted);
    boost::asio::awaitable<void> startEnrollment();

private:
    explicit VoiceModeCoordinator(APIClient& client);

    // The one way back in for a voice session's callbacks and for its steps after an await: the
    // coordinator while the session of `ticket` is current, else null. So a stopped or replaced
    // session opens, enables, sends and tears down nothing.
    static std::shared_ptr<VoiceModeCoordinator> resumed(const std::weak_ptr<VoiceModeCoordinator>& weak,
                                                         const runtime::SessionTicket& ticket);
    // Starts `engine` for the session of `ticket`: its failure, or null; nothing when that session
    // ended meanwhile, and the engine is then stopped again, so it keeps no microphone.
    static boost::asio::awaitable<std::optional<std::exception_ptr>> startFor(std::weak_ptr<VoiceModeCoordinator> weak,
                                                                             runtime::SessionTicket ticket,
                                                                             std::shared_ptr<VoiceAudioEngine> engine);

    void fail(std::string message);
    void failWith(std::exception_ptr error);
    // The status read and its refusals, then the session; a stop during the read opens nothing.
    boost::asio::awaitable<void> openAfterStatus(VoiceModeSession::Kind kind, runtime::SessionTicket ticket);
    // The engine and socket of the session of `ticket`, replacing (and closing) any before.
    boost::asio::awaitable<void> openSession(VoiceModeSession::Kind kind, runtime::SessionTicket ticket);
    // What a stop ends with: the transport, the phase off and, after a conversation, the switch.
    void finishStop(VoiceModeSession::Kind kind, bool closedByBackend);
    void teardownTransport();
    void handle(const VoiceServerEvent& event);
    void handleReady();
    void handleClose(int code);
    void endEnrollment();
    void scheduleReconnect();
    void persistEnabled(bool enabled);
    void restartEngine();
    void playEarcon(const std::string& name);

    void noteRecorder(std::weak_ptr<const void> recorder, bool recording);
    void evaluateMeetingState();
    void startMeetingWatch();
    void spawnApplyMeetingState();
    boost::asio::awaitable<void> applyMeetingState();
    boost::asio::awaitable<void> endEnrollmentForRecording();
    // Muted, a meeting recorded, or another feature's recording holding the microphone.
    bool wantsSuspension() const { return isMuted.get() || meetingSuspended_ || microphoneTaken_; }
    std::string suspensionText() const
    {
        return isMuted.get() ? mutedText : meetingSuspended_ ? meetingText : recordingText;
    }

    static boost::asio::awaitable<void> reconnect(std::weak_ptr<VoiceModeCoordinator> weak, runtime::SessionTicket ticket,
                                                  runtime::Duration delay);
    static boost::asio::awaitable<void> watchMeetings(std::weak_ptr<VoiceModeCoordinator> weak);
    static boost::asio::awaitable<void> restartTask(std::weak_ptr<VoiceModeCoordinator> weak, runtime::SessionTicket ticket);
    static boost::asio::awaitable<void> persistTask(APIClient* client, bool enabled);

    APIClient& client_;
    std::shared_ptr<runtime::TaskScope> tasks_;
    runtime::SessionGuard guard_;
    std::shared_ptr<VoiceAudioEngine> engine_;
    std::shared_ptr<VoiceModeSession> session_;
    VoiceModeSession::Kind activeKind_ = VoiceModeSession::Kind::session;
    std::shared_ptr<VoiceOutputRouteMonitor> routeMonitor_;
    bool wantsRunning_ = false;
    int reconnectAttempt_ = 0;
    std::optional<runtime::TaskId> reconnectTask_;
    std::optional<std::string> pendingFailure_;
    bool endedByVoice_ = false;
    bool enrollmentFinished_ = false;
    // The session whose engine restart runs: a restart belongs to its session and ends with it.
    runtime::SessionTicket restartingEngine_;
    // Each recorder held weakly with what its last notification said.
    std::vector<std::pair<std::weak_ptr<const void>, bool>> recorders_;
    bool meetingSuspended_ = false;
    // At the last evaluation, a capture service (an agent task, dictation, the writing assistant,
    // the board) held the microphone.
    bool microphoneTaken_ = false;
    bool appliedMeetingSuspended_ = false;
    // The session whose suspension procedure runs; it too ends with its session.
    runtime::SessionTicket applyingMeetingState_;
    // Current while a stop waits for the backend's close.
    runtime::SessionTicket stopping_;
    runtime::Subscription meetingObserver_;
    runtime::Subscription microphoneObserver_;
    std::optional<runtime::TaskId> meetingTimer_;
};

} // namespace nuvlo
