#include "App/Transcription/TranscriptionWidgetViewModel.h"

#include <chrono>
#include <exception>
#include <utility>

#include "Platform/FileSystem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/StartedLater.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/EventSocket/WebSocketService_Transcription.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/Logging/DebugPrint.h"

namespace nuvlo {

namespace {

runtime::Duration widgetDelay(double value)
{
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(value));
}

// The first outcome of a timed operation (none for success), and the signal that one arrived.
struct TimedOutcome {
    std::optional<std::exception_ptr> first;
    std::shared_ptr<runtime::AsyncStream<bool>::Continuation> arrived;

    void settle(std::exception_ptr outcome)
    {
        if (first)
            return;
        first = outcome;
        arrived->yield(true);
    }
};

boost::asio::awaitable<void> runTimedOperation(boost::asio::awaitable<void> operation, std::shared_ptr<TimedOutcome> outcome)
{
    std::exception_ptr failure;
    try {
        co_await std::move(operation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !runtime::isCancellation(failure))
        outcome->settle(failure);
}

boost::asio::awaitable<void> runTimeLimit(runtime::Duration limit, std::shared_ptr<TimedOutcome> outcome)
{
    const bool elapsed = co_await runtime::sleepFor(limit);
    if (elapsed)
        outcome->settle(std::make_exception_ptr(WebSocketService::Failure(WebSocketService::WebSocketError::connectionTimeout)));
}

} // namespace

runtime::TaskId TranscriptionWidgetViewModel::spawn(std::string name, boost::asio::awaitable<void> task)
{
    return tasks_.spawn(std::move(name), runtime::startedLater(std::move(task)));
}

std::shared_ptr<TranscriptionWidgetViewModel> TranscriptionWidgetViewModel::make(
    std::shared_ptr<WebSocketService> webSocketService,
    std::shared_ptr<TranscriptionAudioCaptureControlling> audioCaptureController, HotkeyService* hotkeyService)
{
    if (!webSocketService)
        webSocketService = WebSocketService::shared().shared_from_this();
    return std::shared_ptr<TranscriptionWidgetViewModel>(new TranscriptionWidgetViewModel(
        std::move(webSocketService), std::move(audioCaptureController),
        hotkeyService ? *hotkeyService : HotkeyService::shared()));
}

TranscriptionWidgetViewModel::TranscriptionWidgetViewModel(
    std::shared_ptr<WebSocketService> webSocketService,
    std::shared_ptr<TranscriptionAudioCaptureControlling> audioCaptureController, HotkeyService& hotkeyService)
    : webSocketService_(std::move(webSocketService))
    , audioCaptureService_(AudioCaptureService::make(
          nullptr, audio::ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(
                       *platform::environment().fileSystem)))
    , audioCaptureController_(audioCaptureController ? std::move(audioCaptureController) : audioCaptureService_)
    , hotkeyService_(hotkeyService)
{
    // The upload goes over the view model's socket.
    audioCaptureService_->webSocketService = webSocketService_;
    // What happens before the first dictation is a session of its own.
    dictation_.begin();
}

TranscriptionWidgetViewModel::~TranscriptionWidgetViewModel() { tasks_.close(); }

APIClient& TranscriptionWidgetViewModel::client() const { return webSocketService_->client(); }

bool TranscriptionWidgetViewModel::canToggleRecording() const
{
    return isConnected.get() && recordingLifecycle.get() != TranscriptionRecordingLifecycle::processing;
}

void TranscriptionWidgetViewModel::setRecordingLifecycle(TranscriptionRecordingLifecycle lifecycle)
{
    const bool wasRecording = isRecording.get();
    publish(recordingLifecycle, lifecycle);
    setIsRecording(lifecycle == TranscriptionRecordingLifecycle::recording);
    publish(isProcessingRecording, lifecycle == TranscriptionRecordingLifecycle::processing);
    if (isRecording.get() == wasRecording)
        return;
    boost::json::object userInfo{{"isRecording", isRecording.get()}, {"previousState", wasRecording},
                                 {"source", "transcription"}};
    platform::environment().notifications->post("RecordingStateChanged", std::move(userInfo));
}

void TranscriptionWidgetViewModel::setIsRecording(bool recording)
{
    publish(isRecording, recording);
    if (recording)
        startRecordingTimer();
    else
        stopTimer();
}

void TranscriptionWidgetViewModel::sendLevel(float level) { audioLevelSubject.set(level); }

void TranscriptionWidgetViewModel::stopTimer()
{
    tasks_.cancel(std::exchange(timerTask_, 0));
}

void TranscriptionWidgetViewModel::after(double delaySeconds, std::string name, Action action)
{
    dictationStep(dictation_.current(), widgetDelay(delaySeconds), std::move(name), std::move(action));
}

void TranscriptionWidgetViewModel::dictationStep(runtime::SessionTicket dictation, runtime::Duration delay,
                                                 std::string name, Action action)
{
    spawn(std::move(name), [](Weak weak, runtime::SessionTicket dictation, runtime::Duration delay,
                              Action action) -> boost::asio::awaitable<void> {
        if (delay > runtime::Duration::zero() && !co_await runtime::sleepFor(delay))
            co_return;
        auto self = weak.lock();
        if (self && dictation.isCurrent())
            action(*self);
    }(weak_from_this(), std::move(dictation), delay, std::move(action)));
}

void TranscriptionWidgetViewModel::later(std::string name, Action action)
{
    spawn(std::move(name), [](Weak weak, Action action) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock())
            action(*self);
        co_return;
    }(weak_from_this(), std::move(action)));
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::initialize(bool autoStartRecording)
{
    if (isConnected.get() && isModelReady.get() && !isModelLoading.get()) {
        debugPrint("⚠️ TranscriptionWidgetViewModel already initialized, skipping duplicate call");
        co_return;
    }
    debugPrint("\n🎯 Initializing TranscriptionWidgetViewModel");
    setError(std::nullopt);
    publish(isModelReady, false);
    publish(isModelLoading, false);
    setRecordingLifecycle(TranscriptionRecordingLifecycle::idle);
    pendingAutoStartRecording = autoStartRecording;
    publish(isMinimized, getCachedTranscriptionSettings(client()).isWidgetMinimized);
    setupSubscriptions();

    // Held for the whole initialisation; the tasks it starts hold the view model weakly.
    auto self = shared_from_this();
    spawn("prepare recording pipeline", [](Weak weak) -> boost::asio::awaitable<void> {
        auto self = weak.lock();
        if (!self)
            co_return;
        auto controller = self->audioCaptureController_;
        self.reset();
        co_await controller->prepareRecordingPipelineIfAuthorized();
    }(weak_from_this()));
    spawn("load transcription models", loadAvailableTranscriptionModels(weak_from_this(), client()));

    debugPrint("🌐 Starting WebSocket connection...");
    std::exception_ptr failure;
    try {
        co_await startListening();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        debugPrint("✅ WebSocket connection established");
        if (pendingAutoStartRecording) {
            pendingAutoStartRecording = false;
            co_await startRecording();
        }
        co_return;
    }
    pendingAutoStartRecording = false;
    publish(isModelLoading, false);
    const std::string description = runtime::describeFailure(failure, "Unknown error");
    debugPrint("❌ Initialization failed with error: " + description);
    setText("Initialization failed: " + description);
    setError("Initialization failed");
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::startListening()
{
    debugPrint("🔌 Starting WebSocket connection...");
    setText("Connecting to server...");
    webSocketService_->connect();
    auto waitForSocket = waitForConnection(weak_from_this());
    co_await withTimeout(connectionTimeoutSeconds, std::move(waitForSocket));
    debugPrint("🎯 Initializing transcription model");
    setText("Loading transcription model...");
    publish(isModelLoading, true);
    auto socket = webSocketService_;
    co_await socket->transcription().initializeTranscription();
    debugPrint("✅ Transcription model initialization request sent");
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::waitForConnection(Weak weak)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    auto made = runtime::AsyncStream<bool>::make(runtime::StreamBound{1, runtime::StreamOverflow::dropNewest});
    auto stream = std::move(made.first);
    auto connected = made.second;
    self->cancellables_.push_back(self->webSocketService_->isConnected.subscribe([connected](const bool& value) {
        if (value)
            connected->yield(true);
    }));
    self.reset();
    const auto value = co_await stream.next();
    if (value)
        debugPrint("🌐 WebSocket connected");
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::withTimeout(double limitSeconds,
                                                                     boost::asio::awaitable<void> operation)
{
    auto made = runtime::AsyncStream<bool>::make(runtime::StreamBound{1, runtime::StreamOverflow::dropNewest});
    auto stream = std::move(made.first);
    auto outcome = std::make_shared<TimedOutcome>();
    outcome->arrived = made.second;
    const auto operationTask = spawn("timed operation", runTimedOperation(std::move(operation), outcome));
    const auto timerTask = spawn("time limit", runTimeLimit(widgetDelay(limitSeconds), outcome));
    std::exception_ptr interrupted;
    try {
        auto arrived = co_await stream.next();
        (void)arrived;
    } catch (...) {
        interrupted = std::current_exception();
    }
    tasks_.cancel(operationTask);
    tasks_.cancel(timerTask);
    if (interrupted)
        std::rethrow_exception(interrupted);
    if (outcome->first && *outcome->first)
        std::rethrow_exception(*outcome->first);
}

} // namespace nuvlo
