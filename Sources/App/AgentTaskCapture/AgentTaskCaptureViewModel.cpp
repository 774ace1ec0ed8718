#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "App/AppDelegate/AppDelegate.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Transcription/TranscriptionAPI.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t keptWords = 5;
constexpr std::size_t shownWords = 3;
constexpr std::string_view switchHint = " Switch to text entry or finish that recording.";
constexpr std::string_view typingStatus = "Type your request";

const boost::json::object* dataOf(const boost::json::object& message)
{
    const auto* data = message.if_contains("data");
    return data ? data->if_object() : nullptr;
}

std::string joined(std::vector<std::string>::const_iterator begin, std::vector<std::string>::const_iterator end)
{
    std::string text;
    for (auto word = begin; word != end; ++word)
        text += (word == begin ? "" : " ") + *word;
    return text;
}

} // namespace

AgentTaskCaptureViewModel::Services AgentTaskCaptureViewModel::applicationServices()
{
    if (const auto delegate = AppDelegate::current())
        return {&delegate->api(), delegate->webSocketService};
    return {&APIClient::shared(), WebSocketService::shared().shared_from_this()};
}

std::shared_ptr<AgentTaskCaptureViewModel> AgentTaskCaptureViewModel::make(Services services,
                                                                           std::optional<std::string> rootTaskId,
                                                                           std::optional<std::string> previousTaskId)
{
    std::shared_ptr<AgentTaskCaptureViewModel> model(
        new AgentTaskCaptureViewModel(std::move(services), std::move(rootTaskId), std::move(previousTaskId)));
    model->setUp();
    return model;
}

AgentTaskCaptureViewModel::AgentTaskCaptureViewModel(Services services, std::optional<std::string> rootTaskId,
                                                     std::optional<std::string> previousTaskId)
    : api_(services.api)
    , webSocketService_(std::move(services.webSocket))
    , rootTaskId_(std::move(rootTaskId))
    , previousTaskId_(std::move(previousTaskId))
    // The recorder never sends audio itself: the model uploads the recording.
    , audioCaptureService_(AudioCaptureService::make(
          nullptr, audio::ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(
                       *platform::environment().fileSystem)))
{
}

AgentTaskCaptureViewModel::~AgentTaskCaptureViewModel() = default;

void AgentTaskCaptureViewModel::setUp()
{
    Weak weak = weak_from_this();
    cancellables_.push_back(audioCaptureService_->audioLevel.subscribeToChanges([weak](const float& level) {
        if (auto self = weak.lock())
            self->audioLevel.set(level);
    }));
    cancellables_.push_back(audioCaptureService_->isRecording.subscribeToChanges([weak](const bool& recording) {
        if (recording)
            return;
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak] {
            if (auto self = weak.lock())
                self->followRecorderStop();
        });
    }));
    setupWebSocketSubscription();
}

void AgentTaskCaptureViewModel::followRecorderStop()
{
    // A stop of the model's own has ended the capture already; a newer start-up is not a stop.
    if (!isCapturing.get() || audioCaptureService_->isRecording.get() || audioCaptureService_->isStartingUp())
        return;
    // Like a capture that transcription cannot take: nothing is submitted, the request stays open.
    stopCapture(false);
    statusMessage.set(audioCaptureService_->error.get().value_or(std::string(AudioCaptureService::interruptedText)));
}

APIClient& AgentTaskCaptureViewModel::api() const
{
    return api_ ? *api_ : APIClient::shared();
}

void AgentTaskCaptureViewModel::spawn(std::string name, boost::asio::awaitable<void> task)
{
    tasks_.spawn(std::move(name), std::move(task));
}

void AgentTaskCaptureViewModel::postRecordingState(bool isRecording) const
{
    platform::environment().notifications->post("RecordingStateChanged",
                                                {{"isRecording", isRecording}, {"source", flowContext}});
}

void AgentTaskCaptureViewModel::clearSpeechFeedback()
{
    wordsDetected.set({});
    lastWordTime.set(std::nullopt);
    silenceDetectionActive.set(false);
    silenceRemaining.set(0.0);
}

void AgentTaskCaptureViewModel::resetCountdown()
{
    remainingSeconds.set(10);
    progressPercentage.set(1.0);
}

void AgentTaskCaptureViewModel::startCapture()
{
    const auto modality = std::exchange(pendingInitialModality, AgentTaskInputModality::voice);
    if (modality == AgentTaskInputModality::text) {
        startInTextEntryMode();
        return;
    }
    if (const auto& owners = AudioCaptureService::activeRecordingOwnersByInstance(); !owners.empty()) {
        std::set<std::string> labels;
        for (const auto& [instance, owner] : owners)
            labels.insert(owner);
        hasCompleted = false;
        microphoneRefused("Microphone in use by " + *labels.begin() + ".", true);
        return;
    }
    isCapturing.set(true);
    resetCountdown();
    hasCompleted = false;
    statusMessage.set("Listening for request...");
    postRecordingState(true);
    clearSpeechFeedback();
    statusMessage.set("Say what you need.");
    spawn("start recorder", startRecorder(weak_from_this()));
    spawn("transcription readiness", checkTranscriptionReadiness(weak_from_this(), &api()));
}

void AgentTaskCaptureViewModel::microphoneRefused(const std::string& why, bool canSwitchToTyping)
{
    statusMessage.set(canSwitchToTyping ? why + std::string(switchHint) : why);
    if (const auto refused = onMicrophoneRefused)
        refused(why);
}

boost::asio::awaitable<void> AgentTaskCaptureViewModel::startRecorder(Weak weak)
{
    // The wait for the first buffer holds the service, not the model: a model released meanwhile
    // cancels its tasks, which ends the wait.
    std::shared_ptr<AudioCaptureService> service;
    if (auto self = weak.lock())
        service = self->audioCaptureService_;
    if (!service)
        co_return;
    std::exception_ptr failure;
    try {
        co_await service->startRecording(std::string(flowContext));
    } catch (...) {
        failure = std::current_exception();
    }
    // A start abandoned by a stop is no microphone failure.
    auto self = weak.lock();
    if (!failure || runtime::isCancellation(failure) || !self)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const audio::AudioCaptureError& error) {
        if (error.kind() == audio::AudioCaptureError::Kind::configurationFailed &&
            error.message().starts_with("Microphone is already in use")) {
            self->stopCapture(false);
            self->hasCompleted = false;
            self->microphoneRefused(error.message(), true);
            co_return;
        }
    } catch (...) {
    }
    self->microphoneRefused("Microphone error", false);
    self->cancelCapture();
}

boost::asio::awaitable<void> AgentTaskCaptureViewModel::checkTranscriptionReadiness(Weak weak, APIClient* api)
{
    const auto message = co_await transcriptionUnavailableMessage(*api);
    auto self = weak.lock();
    if (!message || !self || !self->isCapturing.get() || self->hasCompleted)
        co_return;
    self->stopCapture(false);
    self->statusMessage.set(*message);
}

void AgentTaskCaptureViewModel::stopCapture(bool shouldProcessAudio)
{
    isCapturing.set(false);
    audioLevel.set(0.0f);
    postRecordingState(false);
    audioCaptureService_->stopRecording(false, std::string(flowContext), std::nullopt);
    lastStopProcessedAudio_ = shouldProcessAudio;
    ++stopCount_;
    if (shouldProcessAudio)
        spawn("submit recording", submitRecordingLater(shared_from_this()));
}

boost::asio::awaitable<void> AgentTaskCaptureViewModel::submitRecordingLater(std::shared_ptr<AgentTaskCaptureViewModel> self)
{
    co_await runtime::sleepFor(100ms); // a cancelled wait counts as elapsed
    auto audio = self->audioCaptureService_->recordingData();
    const bool sent = !audio.empty();
    if (const auto submitted = self->onRecordingSubmitted)
        submitted(sent);
    if (!sent) {
        // The owner may already show the task: it ends as failed, never as processing.
        self->postProvisionalFailureNotification(std::string(noAudioReason), std::string(noAudioMessage));
        co_return;
    }
    co_await self->processFinalAgentTaskAudio(std::move(audio));
}

void AgentTaskCaptureViewModel::finishCapture()
{
    if (hasCompleted)
        return;
    hasCompleted = true;
    stopCapture(true);
    statusMessage.set("Processing task...");
    if (onCaptureComplete)
        onCaptureComplete();
}

void AgentTaskCaptureViewModel::cancelCapture()
{
    if (hasCompleted)
        return;
    hasCompleted = true;
    stopCapture(false);
    spawn("cancel notice", [](std::shared_ptr<AgentTaskCaptureViewModel> self) -> boost::asio::awaitable<void> {
        co_await self->notifyBackendCaptureCanceled();
    }(shared_from_this()));
    statusMessage.set("Canceled");
    if (onCaptureCanceled)
        onCaptureCanceled();
}

boost::asio::awaitable<void> AgentTaskCaptureViewModel::notifyBackendCaptureCanceled()
{
    try {
        co_await api().post(std::string(stopCapturePath), R"({"reason":"client_cancel"})", 10.0, false);
    } catch (const std::exception&) {
        // The notice is best effort.
    }
}

void AgentTaskCaptureViewModel::startInTextEntryMode()
{
    isCapturing.set(false);
    hasCompleted = false;
    clearSpeechFeedback();
    audioLevel.set(0.0f);
    resetCountdown();
    isTextEntryMode.set(true);
    textPrompt.set("");
    isSubmittingTextPrompt.set(false);
    statusMessage.set(std::string(typingStatus));
    requestCapturePanelResizeForCurrentState();
}

void AgentTaskCaptureViewModel::enterTextEntryMode()
{
    isCapturing.set(false);
    audioCaptureService_->stopRecording(false, std::string(flowContext), std::nullopt);
    postRecordingState(false);
    isTextEntryMode.set(true);
    textPrompt.set("");
    statusMessage.set(std::string(typingStatus));
    requestCapturePanelResizeForCurrentState();
}

void AgentTaskCaptureViewModel::enterVoiceMode()
{
    if (!isTextEntryMode.get())
        return;
    isTextEntryMode.set(false);
    textPrompt.set("");
    isSubmittingTextPrompt.set(false);
    clearSpeechFeedback();
    audioLevel.set(0.0f);
    resetCountdown();
    requestCapturePanelResizeForCurrentState();
    startCapture();
}

void AgentTaskCaptureViewModel::addReferencePaths(const std::vector<std::filesystem::path>& paths)
{
    const auto before = referencePaths.get();
    auto& files = *platform::environment().fileSystem;
    std::vector<std::filesystem::path> added;
    for (const auto& path : paths) {
        const bool attached = std::find(before.begin(), before.end(), path) != before.end() ||
                              std::find(added.begin(), added.end(), path) != added.end();
        if (path.is_absolute() && !attached && files.status(path))
            added.push_back(path);
    }
    if (added.empty())
        return;
    auto all = before;
    all.insert(all.end(), added.begin(), added.end());
    referencePaths.set(std::move(all));
    requestCapturePanelResizeForCurrentState();
}

void AgentTaskCaptureViewModel::removeReferencePath(std::int64_t index)
{
    auto paths = referencePaths.get();
    if (index < 0 || index >= std::int64_t(paths.size()))
        return;
    paths.erase(paths.begin() + index);
    referencePaths.set(std::move(paths));
    requestCapturePanelResizeForCurrentState();
}

double AgentTaskCaptureViewModel::calculatedReferenceSectionHeight() const
{
    const auto count = referencePaths.get().size();
    if (count == 0)
        return 0;
    const auto shown = double(std::min<std::size_t>(count, 3));
    return 28 + 18 * shown + 2 * (shown - 1);
}

void AgentTaskCaptureViewModel::requestCapturePanelResizeForCurrentState()
{
    const auto references = calculatedReferenceSectionHeight();
    if (isTextEntryMode.get())
        sizeUpdateRequest.send({280, references + 235});
    else
        sizeUpdateRequest.send({160, references + 206});
}

AgentTaskFollowUpCaptureSnapshot AgentTaskCaptureViewModel::followUpCaptureSnapshot() const
{
    const auto& words = wordsDetected.get();
    const double remaining = silenceDetectionActive.get() ? std::max(silenceRemaining.get(), 0.0) : 0.0;
    return {joined(words.begin(), words.end()), audioLevel.get(), float(remaining)};
}

runtime::Subscription AgentTaskCaptureViewModel::subscribeToFollowUpCaptureSnapshots(
    std::function<void(const AgentTaskFollowUpCaptureSnapshot&)> handler)
{
    auto shared = std::make_shared<std::function<void(const AgentTaskFollowUpCaptureSnapshot&)>>(std::move(handler));
    Weak weak = weak_from_this();
    const auto emit = [weak, shared](const auto&) {
        if (auto self = weak.lock())
            (*shared)(self->followUpCaptureSnapshot());
    };
    auto parts = std::make_shared<std::vector<runtime::Subscription>>();
    parts->push_back(wordsDetected.subscribeToChanges(emit));
    parts->push_back(audioLevel.subscribeToChanges(emit));
    parts->push_back(silenceDetectionActive.subscribeToChanges(emit));
    parts->push_back(silenceRemaining.subscribeToChanges(emit));
    (*shared)(followUpCaptureSnapshot());
    return runtime::Subscription([parts] { parts->clear(); });
}

void AgentTaskCaptureViewModel::setupWebSocketSubscription()
{
    if (!webSocketService_)
        return;
    Weak weak = weak_from_this();
    cancellables_.push_back(webSocketService_->eventSubject.subscribe([weak](const WebSocketEvent& event) {
        // Handled in a main-thread step of its own, as the socket's subscribers are.
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, event] {
            if (auto self = weak.lock())
                self->handleWebSocketEvent(event);
        });
    }));
}

void AgentTaskCaptureViewModel::handleWebSocketEvent(const WebSocketEvent& event)
{
    const auto* message = event.message();
    if (!message)
        return;
    switch (event.kind) {
    case WebSocketEvent::Kind::agentTaskWordDetected: handleWordDetected(*message); break;
    case WebSocketEvent::Kind::agentTaskSilenceProgress: handleSilenceProgress(*message); break;
    case WebSocketEvent::Kind::agentTaskCaptureComplete: handleCaptureComplete(*message); break;
    default: break;
    }
}

void AgentTaskCaptureViewModel::handleWordDetected(const boost::json::object& message)
{
    const auto* data = dataOf(message);
    const auto* list = data ? data->if_contains("words") : nullptr;
    if (!list || !list->is_array())
        return;
    std::vector<std::string> words;
    for (const auto& word : list->get_array()) {
        if (!word.is_string())
            return;
        words.emplace_back(word.get_string());
    }
    if (words.size() > keptWords)
        words.erase(words.begin(), words.end() - std::ptrdiff_t(keptWords));
    lastWordTime.set(runtime::Runtime::current().clock().wallNow());
    if (!silenceDetectionActive.get()) {
        const auto shownFrom = words.end() - std::ptrdiff_t(std::min(shownWords, words.size()));
        statusMessage.set("Listening... " + joined(shownFrom, words.end()));
    }
    wordsDetected.set(std::move(words));
}

void AgentTaskCaptureViewModel::handleSilenceProgress(const boost::json::object& message)
{
    const auto* data = dataOf(message);
    const auto* remaining = data ? data->if_contains("remaining_time") : nullptr;
    if (!remaining || !remaining->is_number())
        return;
    const auto* counting = data->if_contains("counting");
    if (counting && counting->is_bool() && !counting->get_bool()) {
        silenceDetectionActive.set(false);
        silenceRemaining.set(0.0);
        statusMessage.set("Listening...");
        return;
    }
    const double seconds = remaining->to_number<double>();
    silenceDetectionActive.set(true);
    silenceRemaining.set(seconds);
    const auto shown = seconds > 1 ? json::integerFromDouble<std::int64_t>(std::ceil(seconds)) : std::nullopt;
    statusMessage.set(shown ? fmt::format("Finishing in {}s...", *shown) : "Finishing...");
}

void AgentTaskCaptureViewModel::handleCaptureComplete(const boost::json::object& message)
{
    const auto* data = dataOf(message);
    const auto* reason = data ? data->if_contains("reason") : nullptr;
    if (!reason || !reason->is_string())
        return;
    // The event names no task: only a model that records, or one already handed over, takes it.
    // A model that switched to typing keeps its text, and the recording it dropped stays unsent.
    if (!isCapturing.get() && !hasCompleted)
        return;
    statusMessage.set("Processing request...");
    finishCapture();
}

} // namespace nuvlo
