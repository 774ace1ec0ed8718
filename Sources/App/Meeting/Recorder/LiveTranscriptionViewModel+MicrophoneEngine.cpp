// The microphone engine: its tap converts each buffer once into a 16 kHz mono 16-bit block that
// goes to the backup and then to the retention; a watchdog restarts an engine that stopped
// delivering and gives it up after repeated stalls; a device change reconnects and restarts it.
#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/MicrophoneBlockConverter.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

constexpr const char* microphoneUnavailableText = "Microphone unavailable. Retry microphone to continue capture.";

} // namespace

void LiveTranscriptionViewModel::setupAudioEngine()
{
    audioEngine_ = dependencies_.audioEngines->makeEngine();
    std::weak_ptr<platform::audio::AudioEngine> observed = audioEngine_;
    audioEngine_->setConfigurationChangeHandler(
        [weak = weak_from_this(), observed, main = runtime::Runtime::current().mainExecutor()] {
            boost::asio::post(main, [weak, observed] {
                auto self = weak.lock();
                if (self && self->audioEngine_ && self->audioEngine_ == observed.lock())
                    self->recoverMicrophoneCaptureAfterDeviceChange();
            });
        });
    const auto format = audioEngine_->inputFormat();
    if (!(format.sampleRate > 0) || format.channelCount == 0)
        throw AudioError(AudioError::Kind::invalidFormat);
    microphoneConverter_ = std::make_shared<MicrophoneBlockConverter>();
    microphoneConverter_->reset(format.sampleRate);
    // The tap holds the view model raw: removing it (stop, destruction) waits out a delivery.
    audioEngine_->installTap(captureBufferFrames, format,
                             [this, converter = microphoneConverter_, stream = microphoneStream_](
                                 const platform::audio::PCMBuffer& buffer, const platform::audio::AudioFormat&) {
                                 captureMicrophoneBuffer(*converter, *stream, buffer);
                             });
    audioEngine_->prepare();
    audioEngine_->start();
    microphoneLivenessTracker().arm();
    microphoneSilenceTracker().arm();
    startMicrophoneLivenessWatchdog();
}

void LiveTranscriptionViewModel::captureMicrophoneBuffer(MicrophoneBlockConverter& converter,
                                                         MicrophoneRecordingStream& stream,
                                                         const platform::audio::PCMBuffer& buffer)
{
    microphoneLivenessTracker().markActivity();
    auto block = converter.convert(buffer);
    if (!block)
        return;
    microphoneSilenceTracker().markBuffer(block->silent);
    publishMicrophoneLevel(block->level);
    const double start = chunkStartElapsed(block->frames);
    stream.submit(std::make_shared<const std::string>(std::move(block->bytes)), start);
}

double LiveTranscriptionViewModel::chunkStartElapsed(std::uint32_t frames)
{
    // Counted in converted frames, so that a replay's timing lands where the backend's byte
    // count put that audio, even while the rate estimate is still settling; never ahead of the
    // clock's own reading.
    const auto before = microphoneFramesCaptured_.fetch_add(frames);
    return std::max(0.0, std::min(before / captureSampleRate, recordingClock().elapsedSeconds() - frames / captureSampleRate));
}

void LiveTranscriptionViewModel::publishMicrophoneLevel(float level)
{
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak = weak_from_this(), level] {
        if (auto self = weak.lock())
            self->microphoneAudioLevelSubject.set(level);
    });
}

std::shared_ptr<MicrophoneRecordingStream> LiveTranscriptionViewModel::makeMicrophoneStream(
    std::shared_ptr<MicrophoneBackupWriter> backup)
{
    const auto sendFailed = [weak = weak_from_this(), main = runtime::Runtime::current().mainExecutor()](
                                const Socket& socket, std::exception_ptr failure) {
        boost::asio::post(main, [weak, socket, failure] {
            auto self = weak.lock();
            if (!self)
                return;
            const auto description = runtime::describeFailure(failure, "unknown error");
            if (socket != self->microphoneWebSocketTask()) {
                DevLogger::shared().info("A superseded microphone socket failed to send: " + description, logContext);
                return;
            }
            self->recoverMicrophoneWebSocket("send failed: " + description);
        });
    };
    return MicrophoneRecordingStream::make(std::move(backup), dependencies_.uptime, sendFailed);
}

void LiveTranscriptionViewModel::drainMicrophoneCapture()
{
    if (audioEngine_)
        audioEngine_->removeTap();
    if (!microphoneConverter_)
        return;
    auto tail = std::exchange(microphoneConverter_, nullptr)->drain();
    if (tail.frames == 0)
        return;
    const double start = chunkStartElapsed(tail.frames);
    microphoneStream_->submit(std::make_shared<const std::string>(std::move(tail.bytes)), start);
}

void LiveTranscriptionViewModel::stopMicrophoneAudioEngine()
{
    if (audioEngine_)
        audioEngine_->setConfigurationChangeHandler({});
    microphoneLivenessTracker().disarm();
    microphoneSilenceTracker().disarm();
    microphoneSilenceReclaimAttempts = 0;
    isMicrophoneSilent.set(false);
    if (microphoneLivenessWatchdogTask_)
        tasks_.cancel(*microphoneLivenessWatchdogTask_);
    microphoneLivenessWatchdogTask_.reset();
    drainMicrophoneCapture();
    if (!audioEngine_)
        return;
    audioEngine_->pause();
    audioEngine_.reset();
}

void LiveTranscriptionViewModel::startMicrophoneLivenessWatchdog()
{
    if (microphoneLivenessWatchdogTask_)
        tasks_.cancel(*microphoneLivenessWatchdogTask_);
    microphoneLivenessWatchdogTask_ = tasks_.spawn("microphone liveness", livenessWatchdog(weak_from_this()));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::livenessWatchdog(std::weak_ptr<LiveTranscriptionViewModel> weak)
{
    const auto period = std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(livenessPeriodSeconds));
    while (co_await runtime::sleepFor(period)) {
        auto self = weak.lock();
        if (!self)
            co_return;
        self->evaluateMicrophoneLiveness();
    }
}

void LiveTranscriptionViewModel::evaluateMicrophoneLiveness()
{
    if (!isRecording.get() || !enableMicrophone.get() || isCapturePaused.get() || !audioEngine_
        || microphoneInputRecoveryTask_ || microphoneReconnectInFlight)
        return;
    if (evaluateMicrophoneSilence())
        return;
    auto& tracker = microphoneLivenessTracker();
    if (tracker.hasReceivedActivity())
        microphoneStallRecoveryCount = 0;
    const auto stalled = tracker.secondsSinceActivity();
    if (!stalled || *stalled < stallSeconds)
        return;
    microphoneStallRecoveryCount += 1;
    if (microphoneStallRecoveryCount < stallsBeforeGivingUp) {
        recoverMicrophoneCaptureAfterDeviceChange();
        return;
    }
    stopMicrophoneAudioEngine();
    microphoneStallRecoveryCount = 0;
    failMicrophone("The microphone stopped delivering audio.");
}

void LiveTranscriptionViewModel::failMicrophone(const std::string& message)
{
    microphoneInputRecoveryState.set(MicrophoneInputRecoveryState::failed(message));
    connectionState.set(systemAudioDecisionsApply() && isSystemAudioCaptureActive() ? ConnectionState::recording
                                                                                    : ConnectionState::error);
    statusMessage.set(microphoneUnavailableText);
}

void LiveTranscriptionViewModel::recoverMicrophoneCaptureAfterDeviceChange()
{
    if (!isRecording.get() || !enableMicrophone.get() || microphoneInputRecoveryTask_)
        return;
    auto socketRecovery = std::exchange(microphoneWebSocketRecoveryTask_, std::nullopt);
    if (socketRecovery)
        tasks_.cancel(*socketRecovery);
    if (connectionTask_)
        tasks_.cancel(*connectionTask_);
    if (auto socket = microphoneWebSocketTask())
        socket->cancel();
    const auto generation = ++microphoneRecoveryGeneration;
    microphoneReconnectInFlight = true;
    microphoneInputRecoveryState.set({MicrophoneInputRecoveryState::Kind::reconnecting});
    statusMessage.set("Microphone changed. Reconnecting...");
    if (!(systemAudioDecisionsApply() && isSystemAudioCaptureActive()))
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
        if (!self || self->microphoneRecoveryGeneration != generation || !self->isRecording.get())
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
        auto reconnect = reconnectReleasing(std::move(self));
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
    if (self && self->microphoneRecoveryGeneration == generation) {
        self->microphoneReconnectInFlight = false;
        self->microphoneInputRecoveryTask_.reset();
    }
}

} // namespace nuvlo::meeting
