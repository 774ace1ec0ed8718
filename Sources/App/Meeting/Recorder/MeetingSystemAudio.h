// The meeting's system-audio side: the sources offered and the application chosen with the tap
// prepared for it; the current SystemAudioRecording (an empty one between recordings) with its two
// starts, its stop, suspension and resume and the fall-back to the microphone; and that
// recording's socket, opened with the first-message wait, its messages, and its recovery with
// back-off up to the final give-up. Its published values are the session's; its source side, recording and process
// list refresh are its own, and its tasks run in the recorder's scope. Main thread only. Made with
// std::make_shared; its tasks hold it weakly.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/AudioProcessing/AudioProcess.h"
#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::net {
class WebSocketTask;
struct WebSocketMessage;
} // namespace nuvlo::net

namespace nuvlo::audio {
class ProcessTap;
}

namespace nuvlo::meeting {

class SystemAudioRecording;
class SystemAudioSession;
class SystemAudioState;
struct SystemAudioValues;

class MeetingSystemAudio : public std::enable_shared_from_this<MeetingSystemAudio> {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;
    // Its log lines keep the recorder's context.
    static constexpr const char* logContext = "LiveTranscriptionViewModel";

    MeetingSystemAudio(SystemAudioSession& session, SystemAudioValues& values, audio::SecondsClock uptime);
    ~MeetingSystemAudio();
    MeetingSystemAudio(const MeetingSystemAudio&) = delete;
    MeetingSystemAudio& operator=(const MeetingSystemAudio&) = delete;

    // The system's version decides: the state from 14.0, the taps from 14.2.
    static bool systemAudioDecisionsApply();

    SystemAudioRecording& recording() { return *recording_; }
    // Puts a new, empty recording in place of the current one and hands the current one back.
    std::shared_ptr<SystemAudioRecording> renewRecording();
    // At the recorder's end: cancels the current recording's socket and closes its sender's gate.
    void releaseRecording();
    bool isCaptureActive() const;

    // Sources and selection. From 14.0 on; assigning the state reacts to its list and selection.
    const std::shared_ptr<SystemAudioState>& systemAudioState() const { return state_; }
    void setSystemAudioState(std::shared_ptr<SystemAudioState> state);
    void setupSystemAudio();
    void setupProcessGroupTimer();
    void cancelProcessGroupTimer();
    void setSelectedAudioProcess(std::optional<audio::AudioProcess> process);
    void setupSystemAudioTap(const audio::AudioProcess& process);

    // Recording.
    // A notice for the status line when system audio fell back to the microphone.
    boost::asio::awaitable<std::optional<std::string>> connectSystemAudioForRecording();
    boost::asio::awaitable<void> startSystemAudioRecording();
    boost::asio::awaitable<void> startGlobalSystemAudioRecording();
    // Stops `recording`'s capture; `stopped` runs once its recorder has handed on every block it
    // took.
    void stopSystemAudioRecording(SystemAudioRecording& recording, std::function<void()> stopped);
    void suspendSystemAudioCapture();
    void resumeSystemAudioCapture();
    void handleSelectedProcessRecorderFailure(const std::string& message);
    // "<base>-<t>.wav" in `folder`, the base reduced to one safe file-name component.
    static std::filesystem::path systemAudioBackupFileURL(const std::filesystem::path& folder, const std::string& baseName);
    static std::string safeBackupBaseName(const std::string& baseName);

    // The socket, once its first message came.
    boost::asio::awaitable<Socket> startSystemAudioWebSocketConnection(std::string sourceName);
    boost::asio::awaitable<void> reconnectSystemAudioWebSocket();
    void recoverSystemAudioWebSocket(const std::string& reason);
    // One message of the socket's receive loop, and a transcript message's text.
    void handleSystemAudioMessage(const Socket& socket, const net::WebSocketMessage& message);
    void processSystemAudioTranscriptionMessage(const std::string& text);

private:
    static bool systemSupportsTaps();
    std::shared_ptr<SystemAudioRecording> makeSystemAudioRecording();
    void observeSystemAudioState();
    void selectedAudioProcessChanged(const std::optional<audio::AudioProcess>& process);
    void resetSystemAudioMeter();
    void startProcessTapRecorder(const std::shared_ptr<audio::ProcessTap>& tap, const std::filesystem::path& folder);
    void startGlobalOutputRecorder(const std::filesystem::path& folder);
    void giveUpSystemAudioRecovery();
    // Recovers `recording`'s socket; a recording stopped meanwhile is only let go of.
    static boost::asio::awaitable<void> systemAudioRecoveryTask(std::weak_ptr<MeetingSystemAudio> weak,
                                                                std::weak_ptr<SystemAudioRecording> recording);

    SystemAudioSession& session_;
    SystemAudioValues& values_;
    audio::SecondsClock uptime_;
    std::shared_ptr<SystemAudioRecording> recording_;
    std::shared_ptr<SystemAudioState> state_;
    std::vector<runtime::Subscription> stateObservers_;
    std::optional<runtime::TaskId> processObserver_;
};

} // namespace nuvlo::meeting
