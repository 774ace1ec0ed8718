// The widget's presentation: the compact form, clearing and copying the text, the seconds count,
// the reset when the widget closes, and the transcription model picker.
#include <exception>

#include "App/Transcription/TranscriptionOutputTextNormalizer.h"
#include "App/Transcription/TranscriptionWidgetViewModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/TranscriptionModelSettingsAPI.h"
#include "Services/Settings/TranscriptionWidgetGeometry.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using Lifecycle = TranscriptionRecordingLifecycle;

} // namespace

void TranscriptionWidgetViewModel::toggleMinimizedState()
{
    publish(preventRecordingStop, true);
    publish(isMinimized, !isMinimized.get());
    platform::environment().notifications->post("MinimizedStateChanged", {{"isMinimized", isMinimized.get()}});
    spawn("save compact form", saveMinimizedState(shared_from_this()));
    // Holds the view model until it has run, like the save.
    spawn("allow stop again", [](std::shared_ptr<TranscriptionWidgetViewModel> self) -> boost::asio::awaitable<void> {
        co_await runtime::sleepFor(std::chrono::milliseconds(500));
        self->publish(self->preventRecordingStop, false);
    }(shared_from_this()));
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::saveMinimizedState(std::shared_ptr<TranscriptionWidgetViewModel> self)
{
    try {
        co_await updateTranscriptionWidgetMinimizedState(self->client(), self->isMinimized.get());
    } catch (const std::exception&) {
        // The widget keeps its new form.
    }
}

void TranscriptionWidgetViewModel::clearTranscription()
{
    if (isRecording.get())
        setText(recordingText);
    else if (isProcessingRecording.get())
        setText(processingText);
    else
        setText(readyText);
    setError(std::nullopt);
}

void TranscriptionWidgetViewModel::copyToClipboard()
{
    auto& pasteboard = *platform::environment().pasteboard;
    pasteboard.clearContents();
    const std::string trimmed(trimmingWhiteSpace(transcriptionText.get()));
    std::string text =
        TranscriptionOutputTextNormalizer::apply(trimmed, getCachedTranscriptionSettings(client()).textReplacements);
    if (!text.empty())
        text += ' ';
    pasteboard.setData(platform::PasteboardType::plainText, std::move(text));
}

void TranscriptionWidgetViewModel::startRecordingTimer()
{
    publish(elapsedSeconds, 0);
    tasks_.cancel(timerTask_);
    timerTask_ = spawn("elapsed seconds", [](Weak weak) -> boost::asio::awaitable<void> {
        auto& clock = runtime::Runtime::current().clock();
        auto next = clock.now() + std::chrono::seconds(1);
        // Each tick is due a whole second after the previous one, however late it ran.
        while (co_await runtime::sleepUntil(next)) {
            auto self = weak.lock();
            if (!self)
                co_return;
            self->publish(self->elapsedSeconds, self->elapsedSeconds.get() + 1);
            next += std::chrono::seconds(1);
        }
    }(weak_from_this()));
}

void TranscriptionWidgetViewModel::cleanup()
{
    if (recordingLifecycle.get() == Lifecycle::starting)
        cancelRecordingStartup();
    if (preventRecordingStop.get() && isRecording.get()) {
        cancellables_.clear();
        return;
    }
    if (isRecording.get())
        stopRecording();
    cancellables_.clear();
    publish(isConnected, false);
    publish(isModelReady, false);
    publish(isModelLoading, false);
    setRecordingLifecycle(Lifecycle::idle);
    setError(std::nullopt);
    sendLevel(0);
    setText(initialText);
    stopTimer();
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::loadAvailableTranscriptionModels(Weak weak, APIClient& client)
{
    const auto result = co_await TranscriptionModelOption::loadAll(client);
    const auto self = weak.lock();
    if (!self)
        co_return;
    auto models = result.localModels;
    models.insert(models.end(), result.apiModels.begin(), result.apiModels.end());
    self->publish(self->availableTranscriptionModels, std::move(models));
    if (!result.currentModelId.empty())
        self->publish(self->currentTranscriptionModelId, result.currentModelId);
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::swapTranscriptionModel(std::string modelId)
{
    const std::string identifier(trimmingWhiteSpace(modelId));
    if (identifier.empty() || identifier == currentTranscriptionModelId.get())
        co_return;
    auto self = shared_from_this();
    const std::string previous = currentTranscriptionModelId.get();
    publish(isSwappingTranscriptionModel, true);
    publish(currentTranscriptionModelId, identifier);
    std::exception_ptr failure;
    try {
        const auto answer = co_await nuvlo::swapTranscriptionModel(client(), identifier);
        publish(currentTranscriptionModelId, answer.modelId);
        if (answer.activationStatus == "pending")
            setError("The selected model will activate after the current transcription finishes.");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish(currentTranscriptionModelId, previous);
        setError("Failed to switch transcription model: " + runtime::describeFailure(failure, "Unknown error"));
    }
    publish(isSwappingTranscriptionModel, false);
}

} // namespace nuvlo
