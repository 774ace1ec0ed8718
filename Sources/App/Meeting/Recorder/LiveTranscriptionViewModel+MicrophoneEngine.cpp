// The microphone engine of the current recording, as the recorder drives it: a watchdog restarts
// an engine that stopped delivering and gives it up after repeated stalls; a device change
// reconnects and restarts it.
#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

constexpr const char* microphoneUnavailableText = "Microphone unavailable. Retry microphone to continue capture.";


boost::asio::awaitable<void> livenessWatchdog(std::weak_ptr<LiveTranscriptionViewModel> weak)
{
    const auto period = std::chrono::duration_cast<runtime::Duration>(
        std::chrono::duration<double>(LiveTranscriptionViewModel::livenessPeriodSeconds));
    while (co_await runtime::sleepFor(period)) {
        auto self = weak.lock();
        if (!self)
            co_return;
        self->evaluateMicrophoneLiveness();
    }
}
} // namespace

void LiveTranscriptionViewModel::setupAudioEngine()
{
    microphoneRecording_->startEngine(*dependencies_.audioEngines);
    startMicrophoneLivenessWatchdog();
}

std::shared_ptr<MicrophoneRecording> LiveTranscriptionViewModel::makeMicrophoneRecording(
    std::shared_ptr<MicrophoneBackupWriter> backup)
{
    const auto main = runtime::Runtime::current().mainExecutor();
    MicrophoneRecording::Events events;
    events.levelChanged = [weak = weak_from_this(), main](float level) {
        boost::asio::post(main, [weak, level] {
            if (auto self = weak.lock())
                self->microphoneAudioLevelSubject.set(level);
        });
    };
    events.deviceChanged = [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->recoverMicrophoneCaptureAfterDeviceChange();
    };
    events.sendFailed = [weak = weak_from_this(), main](const Socket& socket, std::exception_ptr failure) {
        boost::asio::post(main, [weak, socket, failure] {
            auto self = weak.lock();
            if (!self)
                return;
            const auto description = runtime::describeFailure(failure, "unknown error");
            if (socket != self->microphoneWebSocketTask()) {
                DevLogger::shared().info("A superseded microphone socket failed to send: " + description, logContext);
                return;
            }
            self->microphoneSocket_->recoverMicrophoneWebSocket("send failed: " + description);
        });
    };
    return MicrophoneRecording::make(std::move(backup), recordingClock(), dependencies_.uptime, std::move(events));
}

void LiveTranscriptionViewModel::stopMicrophoneAudioEngine()
{
    microphoneRecording_->stopEngine();
    microphoneRecording_->silenceReclaimAttempts = 0;
    isMicrophoneSilent.set(false);
    if (microphoneLivenessWatchdogTask_)
        tasks_.cancel(*microphoneLivenessWatchdogTask_);
    microphoneLivenessWatchdogTask_.reset();
}

void LiveTranscriptionViewModel::startMicrophoneLivenessWatchdog()
{
    if (microphoneLivenessWatchdogTask_)
        tasks_.cancel(*microphoneLivenessWatchdogTask_);
    microphoneLivenessWatchdogTask_ = tasks_.spawn("microphone liveness", livenessWatchdog(weak_from_this()));
}

void LiveTranscriptionViewModel::evaluateMicrophoneLiveness()
{
    if (!isRecording.get() || !enableMicrophone.get() || isCapturePaused.get() || !audioEngine()
        || microphoneInputRecoveryTask_ || microphoneRecording_->reconnectInFlight)
        return;
    if (evaluateMicrophoneSilence())
        return;
    auto& tracker = microphoneLivenessTracker();
    if (tracker.hasReceivedActivity())
        microphoneRecording_->stallRecoveryCount = 0;
    const auto stalled = tracker.secondsSinceActivity();
    if (!stalled || *stalled < stallSeconds)
        return;
    microphoneRecording_->stallRecoveryCount += 1;
    if (microphoneRecording_->stallRecoveryCount < stallsBeforeGivingUp) {
        recoverMicrophoneCaptureAfterDeviceChange();
        return;
    }
    stopMicrophoneAudioEngine();
    microphoneRecording_->stallRecoveryCount = 0;
    failMicrophone("The microphone stopped delivering audio.");
}

void LiveTranscriptionViewModel::failMicrophone(const std::string& message)
{
    microphoneInputRecoveryState.set(MicrophoneInputRecoveryState::failed(message));
    connectionState.set(MeetingSystemAudio::systemAudioDecisionsApply() && systemAudio_->isCaptureActive() ? ConnectionState::recording
                                                                                    : ConnectionState::error);
    statusMessage.set(microphoneUnavailableText);
}

void LiveTranscriptionViewModel::recoverMicrophoneCaptureAfterDeviceChange()
{
    if (!isRecording.get() || !enableMicrophone.get() || microphoneInputRecoveryTask_)
        return;
    const auto generation = microphoneSocket_->cancelRecovery();
    if (connectionTask_)
        tasks_.cancel(*connectionTask_);
    if (auto socket = microphoneWebSocketTask())
        socket->cancel();
    microphoneRecording_->reconnectInFlight = true;
    microphoneInputRecoveryState.set({MicrophoneInputRecoveryState::Kind::reconnecting});
    statusMessage.set("Microphone changed. Reconnecting...");
    if (!(MeetingSystemAudio::systemAudioDecisionsApply() && systemAudio_->isCaptureActive()))
        connectionState.set(ConnectionState::connecting);
    microphoneInputRecoveryTask_ =
        tasks_.spawn("microphone input recovery", inputRecoveryTask(weak_from_this(), generation));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::inputRecoveryTask(std::weak_ptr<LiveTranscriptionViewModel> weak,
                                                                          std::uint64_t generation)
{
    // The cancelled socket recovery no longer acts: its generation is behind this one.
    const auto current = [&weak, generation]() -> std::shared_ptr<LiveTranscriptionViewModel> {
        auto self = weak.lock();
        if (!self || self->microphoneSocket_->recoveryGeneration() != generation || !self->isRecording.get())
            return nullptr;
        return self;
    };
    std::exception_ptr failure;
    bool attempted = false;
    if (auto self = current()) {
        attempted = true;
        self->stopMicrophoneAudioEngine();
        if (auto socket = self->microphoneWebSocketTask())
            socket->cancel();
        self->setMicrophoneSocket(nullptr);
        auto reconnect = MeetingMicrophoneSocket::reconnectReleasing(self->microphoneSocket_);
        self.reset();
        failure = co_await std::move(reconnect);
    }
    if (auto self = attempted ? current() : nullptr) {
        if (!failure && !self->isCapturePaused.get()) {
            try {
                self->setupAudioEngine();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            self->stopMicrophoneAudioEngine();
            self->failMicrophone(runtime::describeFailure(failure, "unknown error"));
        } else {
            self->microphoneInputRecoveryState.set({});
            self->connectionState.set(ConnectionState::recording);
            self->statusMessage.set(self->recordingStatusMessage());
        }
    }
    auto self = weak.lock();
    if (self && self->microphoneSocket_->recoveryGeneration() == generation) {
        self->microphoneRecording_->reconnectInFlight = false;
        self->microphoneInputRecoveryTask_.reset();
    }
}

} // namespace nuvlo::meeting
