// One dictation from the user's request to the hand-over of its recording: the start-up under an
// identifier and a watchdog, the stop that hands the recording over, the cancel that discards it.
#include <exception>

#include <boost/asio/this_coro.hpp>
#include <boost/uuid/random_generator.hpp>

#include "App/Transcription/TranscriptionWidgetViewModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Workspace.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioCaptureService/TranscriptionAudioCaptureControlling.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/EventSocket/WebSocketService_Transcription.h"
#include "Services/Settings/CachedSettings.h"

namespace nuvlo {

namespace {

using Lifecycle = TranscriptionRecordingLifecycle;

boost::uuids::uuid newStartupID()
{
    static thread_local boost::uuids::random_generator generate;
    return generate();
}

std::string startFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const audio::AudioCaptureError& error) {
        return error.localizedDescription();
    } catch (...) {
    }
    return runtime::describeFailure(failure, "The microphone could not be started.");
}

} // namespace

boost::asio::awaitable<void> TranscriptionWidgetViewModel::toggleRecording()
{
    switch (recordingLifecycle.get()) {
    case Lifecycle::idle:
    case Lifecycle::failed:
        co_await startRecording();
        break;
    case Lifecycle::starting:
        cancelRecordingStartup();
        break;
    case Lifecycle::recording:
        stopRecording();
        break;
    case Lifecycle::processing:
        break;
    }
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::startRecording()
{
    if (!isConnected.get()) {
        setError("Cannot start recording - waiting for connection");
        co_return;
    }
    if (recordingLifecycle.get() != Lifecycle::idle && recordingLifecycle.get() != Lifecycle::failed)
        co_return;
    // A new dictation: what the last one left to do later is not done.
    dictation_.begin();
    setError(std::nullopt);
    setText("Starting microphone...");
    setRecordingLifecycle(Lifecycle::starting);
    const auto startupID = newStartupID();
    activeRecordingStartupID_ = startupID;

    // Held for the wait only: the start-up and the watchdog hold the view model weakly.
    auto self = shared_from_this();
    auto made = runtime::AsyncStream<bool>::make(runtime::StreamBound{1, runtime::StreamOverflow::dropNewest});
    auto stream = std::move(made.first);
    auto ended = made.second;
    endStartupWait();
    recordingStartupEnded_ = ended;
    recordingStartupTask_ = spawn(
        "recording start-up", [](Weak weak, boost::uuids::uuid id, std::shared_ptr<runtime::AsyncStream<bool>::Continuation> ended)
                                  -> boost::asio::awaitable<void> {
            struct Signal {
                std::shared_ptr<runtime::AsyncStream<bool>::Continuation> ended;
                ~Signal() { ended->finish(); }
            } signal{ended};
            co_await performRecordingStartup(weak, id);
        }(weak_from_this(), startupID, ended));
    tasks_.cancel(recordingStartupWatchdogTask_);
    recordingStartupWatchdogTask_ = spawn("recording start-up watchdog", runStartupWatchdog(weak_from_this(), startupID));
    try {
        co_await stream.next();
    } catch (...) {
        // The caller went away; the start-up goes on by itself.
    }
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::performRecordingStartup(Weak weak, boost::uuids::uuid startupID)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    const auto info = getActiveApplicationInfo();
    auto& context = self->audioCaptureController_->recordingContextInfo();
    context["app_name"] = info.appName;
    context["window_title"] = info.windowTitle;
    context["task_category"] = std::nullopt;
    auto controller = self->audioCaptureController_;
    self.reset();

    std::exception_ptr failure;
    try {
        std::optional<std::string> flow(flowContext);
        co_await controller->startRecording(std::move(flow));
    } catch (...) {
        failure = std::current_exception();
    }
    const auto state = co_await boost::asio::this_coro::cancellation_state;
    const bool cancelled = state.cancelled() != boost::asio::cancellation_type::none;
    self = weak.lock();
    if (!self) {
        // Nobody is left to use the microphone.
        if (!failure)
            controller->stopRecording(false, std::nullopt, std::nullopt);
        co_return;
    }
    const bool current = self->activeRecordingStartupID_ == startupID;
    if (!failure) {
        if (cancelled) {
            // The microphone started for nobody: it must not run on unseen.
            controller->stopRecording(false, std::nullopt, std::nullopt);
            if (current)
                self->completeSilentRecordingStartupCancellation();
            co_return;
        }
        if (current && self->recordingLifecycle.get() == Lifecycle::starting) {
            self->activeRecordingStartupID_.reset();
            self->tasks_.cancel(std::exchange(self->recordingStartupWatchdogTask_, 0));
            self->setText(recordingText);
            self->setRecordingLifecycle(Lifecycle::recording);
        } else {
            // Overtaken while the microphone started.
            controller->stopRecording(false, std::nullopt, std::nullopt);
        }
        co_return;
    }
    if (runtime::isCancellation(failure)) {
        if (current)
            self->completeSilentRecordingStartupCancellation();
        co_return;
    }
    if (!current)
        co_return;
    self->activeRecordingStartupID_.reset();
    self->tasks_.cancel(std::exchange(self->recordingStartupWatchdogTask_, 0));
    self->recordingStartupTask_ = 0;
    self->setError(startFailureText(failure));
    self->setText(readyText);
    self->setRecordingLifecycle(Lifecycle::failed);
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::runStartupWatchdog(Weak weak, boost::uuids::uuid startupID)
{
    if (!co_await runtime::sleepFor(std::chrono::seconds(5)))
        co_return;
    if (auto self = weak.lock())
        self->handleRecordingStartupTimeout(startupID);
}

void TranscriptionWidgetViewModel::handleRecordingStartupTimeout(const boost::uuids::uuid& startupID)
{
    if (activeRecordingStartupID_ != startupID || recordingLifecycle.get() != Lifecycle::starting)
        return;
    activeRecordingStartupID_.reset();
    tasks_.cancel(std::exchange(recordingStartupTask_, 0));
    recordingStartupWatchdogTask_ = 0;
    endStartupWait();
    audioCaptureController_->cancelRecordingStartup();
    setError("Microphone recording did not start in time.");
    setText(readyText);
    setRecordingLifecycle(Lifecycle::failed);
}

void TranscriptionWidgetViewModel::cancelStartupTasks()
{
    tasks_.cancel(std::exchange(recordingStartupTask_, 0));
    tasks_.cancel(std::exchange(recordingStartupWatchdogTask_, 0));
    // A task cancelled before its body ran never signals its end.
    endStartupWait();
}

void TranscriptionWidgetViewModel::endStartupWait()
{
    if (auto ended = std::exchange(recordingStartupEnded_, nullptr))
        ended->finish();
}

void TranscriptionWidgetViewModel::completeSilentRecordingStartupCancellation()
{
    activeRecordingStartupID_.reset();
    tasks_.cancel(std::exchange(recordingStartupWatchdogTask_, 0));
    recordingStartupTask_ = 0;
    setError(std::nullopt);
    setText(readyText);
    setRecordingLifecycle(Lifecycle::idle);
}

void TranscriptionWidgetViewModel::cancelRecordingStartup()
{
    const bool wasPending = std::exchange(pendingAutoStartRecording, false);
    if (recordingLifecycle.get() == Lifecycle::starting) {
        activeRecordingStartupID_.reset();
        cancelStartupTasks();
        audioCaptureController_->cancelRecordingStartup();
        completeSilentRecordingStartupCancellation();
        return;
    }
    if (wasPending)
        setError(std::nullopt);
}

void TranscriptionWidgetViewModel::stopRecording()
{
    if (preventRecordingStop.get() || recordingLifecycle.get() != Lifecycle::recording)
        return;
    if (!audioCaptureController_->hasCapturedAudioData()) {
        audioCaptureController_->stopRecording(false, std::nullopt, std::nullopt);
        publish(elapsedSeconds, 0);
        sendLevel(0);
        setError("No audio was captured. Try recording again.");
        setText("No audio captured");
        setRecordingLifecycle(Lifecycle::failed);
        return;
    }
    setRecordingLifecycle(Lifecycle::processing);
    publish(elapsedSeconds, 0);
    sendLevel(0);
    setText(processingText);
    stopTimer();
    const auto& context = audioCaptureController_->recordingContextInfo();
    UnsentRecording handedOver;
    if (auto found = context.find("app_name"); found != context.end())
        handedOver.appName = found->second;
    if (auto found = context.find("window_title"); found != context.end())
        handedOver.windowTitle = found->second;
    // Kept until the transcript arrives, so that a hand-over the connection loses can be repeated.
    handedOver.resendOnReconnect = !webSocketService_->isConnected.get();
    handedOver.audio = audioCaptureController_->stopRecordingReturningAudio(true);
    unsentRecording_ = std::move(handedOver);
}

void TranscriptionWidgetViewModel::stopRecorderKeepingAudio(bool resendOnReconnect)
{
    const auto& context = audioCaptureController_->recordingContextInfo();
    UnsentRecording kept{.resendOnReconnect = resendOnReconnect};
    if (auto found = context.find("app_name"); found != context.end())
        kept.appName = found->second;
    if (auto found = context.find("window_title"); found != context.end())
        kept.windowTitle = found->second;
    kept.audio = audioCaptureController_->stopRecordingReturningAudio(false);
    if (!kept.audio.empty())
        unsentRecording_ = std::move(kept);
}

void TranscriptionWidgetViewModel::resendUnsentRecording()
{
    if (!unsentRecording_ || !unsentRecording_->resendOnReconnect || !webSocketService_->isConnected.get())
        return;
    const auto lifecycle = recordingLifecycle.get();
    if (lifecycle != Lifecycle::idle && lifecycle != Lifecycle::failed)
        return;
    setError(std::nullopt);
    setRecordingLifecycle(Lifecycle::processing);
    setText(processingText);
    unsentRecording_->resendOnReconnect = false;
    webSocketService_->transcription().sendAudioDataWithContext(unsentRecording_->audio, unsentRecording_->appName,
                                                                unsentRecording_->windowTitle, std::nullopt,
                                                                std::string(flowContext), false, std::nullopt);
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::cancelRecording()
{
    if (recordingLifecycle.get() == Lifecycle::starting) {
        cancelRecordingStartup();
        co_return;
    }
    if (recordingLifecycle.get() != Lifecycle::recording)
        co_return;
    const bool autoCloseOnPaste = getCachedTranscriptionSettings(client()).autoCloseOnPaste;
    setRecordingLifecycle(Lifecycle::idle);
    stopTimer();
    audioCaptureController_->stopRecording(false, std::nullopt, std::nullopt);
    publish(elapsedSeconds, 0);
    sendLevel(0);
    setText("Recording canceled");
    webSocketService_->eventSubject.send(WebSocketEvent::bare(WebSocketEvent::Kind::transcriptionCanceled));
    if (autoCloseOnPaste) {
        after(0.5, "close after cancel", [](TranscriptionWidgetViewModel&) {
            platform::environment().notifications->post("CloseTranscriptionWidgetRequest",
                                                         {{"reason", "recording canceled"}});
        });
        co_return;
    }
    after(1.5, "ready after cancel", [](TranscriptionWidgetViewModel& self) { self.setText(readyText); });
}

TranscriptionWidgetViewModel::ActiveApplicationInfo TranscriptionWidgetViewModel::getActiveApplicationInfo()
{
    auto& environment = platform::environment();
    const auto application = environment.workspace->frontmostApplication();
    if (!application)
        return {};
    ActiveApplicationInfo info{.appName = application->localizedName};
    if (!environment.screenCapture)
        return info;
    for (const auto& window : environment.screenCapture->onScreenWindows()) {
        if (window.ownerPID == application->processIdentifier && window.name && !window.name->empty()) {
            info.windowTitle = window.name;
            break;
        }
    }
    return info;
}

} // namespace nuvlo
