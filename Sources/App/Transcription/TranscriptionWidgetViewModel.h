// The whole state of the floating dictation widget, driving one dictation at a time: it keeps the
// event socket connected, asks the backend to load its transcription model, records through its
// recorder, hands the recording over, follows the backend's transcription events and publishes
// the text the widget shows. Main thread only; made with make(), and its tasks hold it weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/uuid/uuid.hpp>

#include "Services/Transcription/TranscriptionModelOption.h"
#include "App/Transcription/TranscriptionRecordingLifecycle.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;
class AudioCaptureService;
class HotkeyService;
class TranscriptionAudioCaptureControlling;
class WebSocketService;
struct WebSocketEvent;

class TranscriptionWidgetViewModel : public std::enable_shared_from_this<TranscriptionWidgetViewModel> {
public:
    static constexpr const char* initialText = "Initializing transcription service...";
    static constexpr const char* readyText = "Ready to record";
    static constexpr const char* recordingText = "Recording in progress...";
    static constexpr const char* processingText = "Processing transcription...";
    static constexpr const char* disconnectedText = "Disconnected from server...";
    static constexpr const char* flowContext = "transcription";
    static constexpr double connectionTimeoutSeconds = 5.0;
    static constexpr double startupWatchdogSeconds = 5.0;

    // The frontmost application's name and the title of its frontmost titled window.
    struct ActiveApplicationInfo {
        std::optional<std::string> appName{};
        std::optional<std::string> windowTitle{};
    };

    // Without a socket the shared one; without a recorder the view model's own capture service.
    // The hot-key service defaults to the shared one.
    static std::shared_ptr<TranscriptionWidgetViewModel> make(
        std::shared_ptr<WebSocketService> webSocketService = nullptr,
        std::shared_ptr<TranscriptionAudioCaptureControlling> audioCaptureController = nullptr,
        HotkeyService* hotkeyService = nullptr);
    ~TranscriptionWidgetViewModel();
    TranscriptionWidgetViewModel(const TranscriptionWidgetViewModel&) = delete;
    TranscriptionWidgetViewModel& operator=(const TranscriptionWidgetViewModel&) = delete;

    // Published state. Each change made by the view model first sends objectWillChange.
    runtime::EventSubject<> objectWillChange;
    runtime::Observable<std::string> transcriptionText{initialText};
    runtime::Observable<TranscriptionRecordingLifecycle> recordingLifecycle{TranscriptionRecordingLifecycle::idle};
    // Derived from the lifecycle; nothing else writes them.
    runtime::Observable<bool> isRecording{false};
    runtime::Observable<bool> isProcessingRecording{false};
    runtime::Observable<bool> isConnected{false};
    runtime::Observable<std::optional<std::string>> error;
    runtime::Observable<bool> isModelReady{false};
    runtime::Observable<bool> isModelLoading{false};
    runtime::Observable<std::int64_t> elapsedSeconds{0};
    runtime::Observable<bool> isMinimized{false};
    runtime::Observable<bool> preventRecordingStop{false};
    runtime::Observable<std::vector<TranscriptionModelOption>> availableTranscriptionModels;
    runtime::Observable<std::string> currentTranscriptionModelId;
    runtime::Observable<bool> isSwappingTranscriptionModel{false};
    // The microphone level for the meter, 0 to 1, outside objectWillChange.
    runtime::Observable<float> audioLevelSubject{0.0f};

    // A recording is to start once the initialisation has connected; the window controller sets it too.
    bool pendingAutoStartRecording = false;

    bool canToggleRecording() const;
    const std::shared_ptr<AudioCaptureService>& audioCaptureService() const { return audioCaptureService_; }
    const std::shared_ptr<WebSocketService>& webSocketService() const { return webSocketService_; }
    TranscriptionAudioCaptureControlling& audioCaptureController() const { return *audioCaptureController_; }
    const std::optional<boost::uuids::uuid>& activeRecordingStartupID() const { return activeRecordingStartupID_; }
    // A recording whose hand-over failed, kept until it reaches the backend or another replaces it.
    bool hasUnsentRecording() const { return unsentRecording_.has_value(); }

    // Start-up.
    boost::asio::awaitable<void> initialize(bool autoStartRecording);
    boost::asio::awaitable<void> startListening();
    // The operation's outcome, or WebSocketService's connectionTimeout once `seconds` pass first.
    boost::asio::awaitable<void> withTimeout(double seconds, boost::asio::awaitable<void> operation);

    // Socket and recorder events.
    void setupSubscriptions();
    void handleTranscriptionConnectionStateChange(bool connected);

    // Recording lifecycle.
    boost::asio::awaitable<void> toggleRecording();
    boost::asio::awaitable<void> startRecording();
    void stopRecording();
    boost::asio::awaitable<void> cancelRecording();
    void cancelRecordingStartup();

    // Presentation.
    void toggleMinimizedState();
    void clearTranscription();
    void copyToClipboard();
    void startRecordingTimer();
    void cleanup();
    boost::asio::awaitable<void> swapTranscriptionModel(std::string modelId);

    static ActiveApplicationInfo getActiveApplicationInfo();

private:
    using Weak = std::weak_ptr<TranscriptionWidgetViewModel>;
    using Action = std::function<void(TranscriptionWidgetViewModel&)>;

    struct UnsentRecording {
        std::string audio{};
        std::optional<std::string> appName{};
        std::optional<std::string> windowTitle{};
        // Lost through the connection: sent again once the socket is back.
        bool resendOnReconnect = false;
    };

    TranscriptionWidgetViewModel(std::shared_ptr<WebSocketService> webSocketService,
                                 std::shared_ptr<TranscriptionAudioCaptureControlling> audioCaptureController,
                                 HotkeyService& hotkeyService);

    APIClient& client() const;
    template <class T, class V> void publish(runtime::Observable<T>& property, V&& value)
    {
        objectWillChange.send();
        property.set(T(std::forward<V>(value)));
    }
    void setRecordingLifecycle(TranscriptionRecordingLifecycle lifecycle);
    void setIsRecording(bool recording);
    void setText(std::string text) { publish(transcriptionText, std::move(text)); }
    void setError(std::optional<std::string> text) { publish(error, std::move(text)); }
    void sendLevel(float level);
    void stopTimer();
    // Starts `task` in the view model's scope from a later turn of the main executor, never inline.
    runtime::TaskId spawn(std::string name, boost::asio::awaitable<void> task);
    // A step of the current dictation, `seconds` from now.
    void after(double seconds, std::string name, Action action);
    // Every step of a dictation goes through here: `action` runs on this view model `delay` from
    // now (on a later turn at least), only if the view model still exists and `dictation` is still
    // the current dictation then. A dictation lasts until the next one starts.
    void dictationStep(runtime::SessionTicket dictation, runtime::Duration delay, std::string name, Action action);
    // Runs `action` on this view model from a new main-thread task, if it still exists then;
    // for what belongs to the widget rather than to one dictation.
    void later(std::string name, Action action);

    // Start-up body and its ends.
    static boost::asio::awaitable<void> performRecordingStartup(Weak weak, boost::uuids::uuid startupID);
    static boost::asio::awaitable<void> runStartupWatchdog(Weak weak, boost::uuids::uuid startupID);
    static boost::asio::awaitable<void> waitForConnection(Weak weak);
    // Holds the view model weakly over the read: one let go while its list loads goes at once.
    static boost::asio::awaitable<void> loadAvailableTranscriptionModels(Weak weak, APIClient& client);
    void handleRecordingStartupTimeout(const boost::uuids::uuid& startupID);
    void completeSilentRecordingStartupCancellation();
    void cancelStartupTasks();
    // Lets the start that waits for the start-up go on: the start-up ended, or was cancelled
    // whether or not its task had begun.
    void endStartupWait();
    // Stops the recorder without sending and keeps what it had recorded.
    void stopRecorderKeepingAudio(bool resendOnReconnect);
    void resendUnsentRecording();

    // Events.
    void handle(const WebSocketEvent& event);
    void handleTranscriptionCompleted(const std::string& transcript);
    void handleTranscriptionFailed(const std::string& message);
    void handleRecorderStopped(bool recording);
    void releaseHotkey();
    void suppressHotkey();
    static boost::asio::awaitable<void> closeAfterPasteCheck(Weak weak, runtime::SessionTicket dictation);
    static boost::asio::awaitable<void> saveMinimizedState(std::shared_ptr<TranscriptionWidgetViewModel> self);

    std::shared_ptr<WebSocketService> webSocketService_{};
    std::shared_ptr<AudioCaptureService> audioCaptureService_{};
    std::shared_ptr<TranscriptionAudioCaptureControlling> audioCaptureController_{};
    HotkeyService& hotkeyService_;
    std::vector<runtime::Subscription> cancellables_{};
    runtime::TaskId timerTask_ = 0;
    runtime::TaskId recordingStartupTask_ = 0;
    runtime::TaskId recordingStartupWatchdogTask_ = 0;
    std::optional<boost::uuids::uuid> activeRecordingStartupID_{};
    std::shared_ptr<runtime::AsyncStream<bool>::Continuation> recordingStartupEnded_{};
    // One session per dictation, from its start until the next dictation starts.
    runtime::SessionGuard dictation_;
    std::optional<UnsentRecording> unsentRecording_{};
    // The last transcript delivered, so that a lost connection does not replace it on screen.
    std::optional<std::string> deliveredTranscript_{};
    runtime::TaskScope tasks_{"TranscriptionWidgetViewModel"};
};

} // namespace nuvlo
