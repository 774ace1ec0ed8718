// One agent-task request while the user gives it: spoken through the model's own recorder or
// typed, with attached files and a chosen model. The backend's event socket feeds it the words
// it heard and its end-of-speech countdown; a finished capture is submitted to the backend and
// handed back to the owner. Main thread only; made with make().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "App/AgentTaskCapture/AgentTaskFollowUpCaptureSnapshot.h"
#include "Models/AgentTaskSettings.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;
class AudioCaptureService;
class WebSocketService;
struct WebSocketEvent;

// Posted when a submission that the owner already handed over fails later.
inline constexpr std::string_view agentTaskProvisionalFailedNotification = "AgentTaskProvisionalFailed";

class AgentTaskCaptureViewModel : public std::enable_shared_from_this<AgentTaskCaptureViewModel> {
public:
    static constexpr std::string_view flowContext = "agentTask";
    static constexpr std::string_view processAudioPath = "/api/v1/agent-tasks/process-audio";
    static constexpr std::string_view processTextPath = "/api/v1/agent-tasks/process";
    static constexpr std::string_view stopCapturePath = "/api/v1/voice-listener/stop-agent-task-capture";
    // Failures of a spoken request that never reached the backend.
    static constexpr std::string_view noAudioReason = "no_audio";
    static constexpr std::string_view noAudioMessage = "No audio was captured. Try recording again.";
    static constexpr std::string_view microphoneRefusedReason = "microphone_unavailable";

    struct Services {
        // The client of the readiness check, the cancel notice and the submissions; none for the
        // process's, made when first needed.
        APIClient* api = nullptr;
        // The socket whose events feed the capture; none follows no socket.
        std::shared_ptr<WebSocketService> webSocket;
    };

    // The application's client and socket, both given: the delegate's when there is one, else the
    // process's.
    static Services applicationServices();
    static std::shared_ptr<AgentTaskCaptureViewModel> make(Services services,
                                                           std::optional<std::string> rootTaskId = std::nullopt,
                                                           std::optional<std::string> previousTaskId = std::nullopt);
    ~AgentTaskCaptureViewModel();
    AgentTaskCaptureViewModel(const AgentTaskCaptureViewModel&) = delete;
    AgentTaskCaptureViewModel& operator=(const AgentTaskCaptureViewModel&) = delete;

    // Published state.
    // A voice capture runs (the recorder is started or starting).
    runtime::Observable<bool> isCapturing{false};
    runtime::Observable<std::int64_t> remainingSeconds{10};
    runtime::Observable<double> progressPercentage{1.0};
    // The recorder's input level, 0 to 1; 0 after every stop.
    runtime::Observable<float> audioLevel{0.0f};
    runtime::Observable<std::string> statusMessage{"Listening for request..."};
    // The last words the backend recognised, at most five, oldest first.
    runtime::Observable<std::vector<std::string>> wordsDetected;
    runtime::Observable<std::optional<runtime::WallTime>> lastWordTime;
    runtime::Observable<bool> silenceDetectionActive{false};
    runtime::Observable<double> silenceRemaining{0.0};
    runtime::Observable<bool> useIntelligentCapture{true};
    runtime::Observable<bool> isTextEntryMode{false};
    // Written by the owner from its page.
    runtime::Observable<std::string> textPrompt;
    runtime::Observable<bool> isSubmittingTextPrompt{false};
    // Written by the owner; sent with a spoken request.
    runtime::Observable<std::optional<std::string>> selectedAgentTaskModelId;
    runtime::Observable<std::vector<std::filesystem::path>> referencePaths;

    // Sizes for the panel that shows the model.
    runtime::EventSubject<platform::Size> sizeUpdateRequest;

    // The current capture has been finished or canceled; owners read and set it too.
    bool hasCompleted = false;
    // Once each: the request was handed over for submission, or canceled.
    std::function<void()> onCaptureComplete;
    std::function<void()> onCaptureCanceled;
    // A finished voice capture, once its recording was sent to the backend (true) or found empty
    // (false: the failure is posted right after).
    std::function<void(bool sent)> onRecordingSubmitted;
    // A voice start the microphone refused (held by another recording, or failing), with why; the
    // status message says it too. Nothing records.
    std::function<void(const std::string& why)> onMicrophoneRefused;
    // The id the new task will have in the backend; without it failures are not announced.
    std::optional<std::string> preGeneratedAgentTaskId;
    // How the next start begins; the start consumes it.
    AgentTaskInputModality pendingInitialModality = AgentTaskInputModality::voice;

    const std::optional<std::string>& rootTaskId() const { return rootTaskId_; }
    const std::optional<std::string>& previousTaskId() const { return previousTaskId_; }
    AudioCaptureService& audioCaptureService() const { return *audioCaptureService_; }

    // Capture.
    void startCapture();
    // Ends recording; with `shouldProcessAudio` the recording is submitted 100 ms later.
    void stopCapture(bool shouldProcessAudio);
    // Ends the capture for submission, once.
    void finishCapture();
    // Abandons the request, once; the backend is told.
    void cancelCapture();
    // POSTs {"reason":"client_cancel"}; never fails.
    boost::asio::awaitable<void> notifyBackendCaptureCanceled();

    // Typing.
    void startInTextEntryMode();
    void enterTextEntryMode();
    void enterVoiceMode();

    // Submission (never fails towards the caller).
    boost::asio::awaitable<void> submitTextPrompt(std::optional<std::string> modelId);
    boost::asio::awaitable<void> processFinalAgentTaskAudio(std::string audioData);
    void postProvisionalFailureNotification(const std::string& reason, const std::string& message) const;
    // The trimmed "detail" of a failure answer, redacted, unless empty or the backend's generic text.
    static std::optional<std::string> plainBackendFailureMessage(std::string_view body);

    // Attachments: only absolute paths of existing items not attached yet.
    void addReferencePaths(const std::vector<std::filesystem::path>& paths);
    void removeReferencePath(std::int64_t index);

    // Panel size.
    void requestCapturePanelResizeForCurrentState();
    double calculatedReferenceSectionHeight() const;

    // The follow-up snapshot now and after every change of the words, level or countdown.
    [[nodiscard]] runtime::Subscription subscribeToFollowUpCaptureSnapshots(
        std::function<void(const AgentTaskFollowUpCaptureSnapshot&)> handler);

    // The socket's messages, whole.
    void handleWordDetected(const boost::json::object& message);
    void handleSilenceProgress(const boost::json::object& message);
    void handleCaptureComplete(const boost::json::object& message);

    // The flag of the last stop, none before the first; and how many stops ran.
    std::optional<bool> lastStopProcessedAudio() const { return lastStopProcessedAudio_; }
    int stopCount() const { return stopCount_; }

private:
    using Weak = std::weak_ptr<AgentTaskCaptureViewModel>;

    AgentTaskCaptureViewModel(Services services, std::optional<std::string> rootTaskId,
                              std::optional<std::string> previousTaskId);
    void setUp();
    void setupWebSocketSubscription();
    void handleWebSocketEvent(const WebSocketEvent& event);
    APIClient& api() const;

    void postRecordingState(bool isRecording) const;
    void microphoneRefused(const std::string& why, bool canSwitchToTyping);
    // The recorder stopped while the capture still ran: the capture ends too.
    void followRecorderStop();
    void clearSpeechFeedback();
    void resetCountdown();
    AgentTaskFollowUpCaptureSnapshot followUpCaptureSnapshot() const;

    static boost::asio::awaitable<void> startRecorder(Weak weak);
    static boost::asio::awaitable<void> checkTranscriptionReadiness(Weak weak, APIClient* api);
    static boost::asio::awaitable<void> submitRecordingLater(std::shared_ptr<AgentTaskCaptureViewModel> self);
    void spawn(std::string name, boost::asio::awaitable<void> task);

    APIClient* api_;
    std::shared_ptr<WebSocketService> webSocketService_;
    const std::optional<std::string> rootTaskId_;
    const std::optional<std::string> previousTaskId_;
    std::shared_ptr<AudioCaptureService> audioCaptureService_;
    std::vector<runtime::Subscription> cancellables_;
    std::optional<bool> lastStopProcessedAudio_;
    int stopCount_ = 0;
    runtime::TaskScope tasks_{"AgentTaskCaptureViewModel"};
};

} // namespace nuvlo
