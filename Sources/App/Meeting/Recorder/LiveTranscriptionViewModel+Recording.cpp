// Starting and stopping a recording, and the microphone engine whose tap feeds the retention:
// the least of them that runs, the microphone only.
#include <cmath>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

// Float samples as signed 16-bit little-endian PCM.
std::shared_ptr<const std::string> pcm16Bytes(const platform::audio::PCMBuffer& buffer, bool& silent)
{
    const auto frames = buffer.frameLength();
    const float* samples = buffer.channel(0);
    auto bytes = std::make_shared<std::string>(std::size_t(frames) * 2, '\0');
    silent = true;
    for (std::uint32_t index = 0; index < frames; ++index) {
        const auto value = static_cast<std::int16_t>(std::clamp(std::lround(samples[index] * 32768.0f), -32768L, 32767L));
        silent = silent && value == 0;
        (*bytes)[2 * index] = static_cast<char>(value & 0xFF);
        (*bytes)[2 * index + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
    return bytes;
}

} // namespace

boost::asio::awaitable<void> LiveTranscriptionViewModel::startRecording()
{
    if (isRecording.get())
        co_return;
    if (recordingMode != RecordingMode::resume)
        prepareFreshRecordingSession();
    statusMessage.set("Connecting to server...");
    try {
        auto fetch = fetchTranscriptionSettings();
        co_await std::move(fetch);
        liveTranscriptionWasDisabledThisPart = !sessionLiveTranscriptionEnabled.get();
        recordingStartTime = runtime::Runtime::current().clock().wallNow();
        recordingClock().start();
        // Recording before any socket opens: the retention's reset comes before the first replay,
        // so the first connection carries what was captured while it opened.
        isRecording.set(true);
        setupAudioEngine();
        auto connect = connectMicrophoneForRecording();
        co_await std::move(connect);
        startTimer();
        connectionState.set(ConnectionState::recording);
        statusMessage.set(recordingStatusMessage());
    } catch (const std::exception&) {
        connectionState.set(ConnectionState::error);
        handleError(std::current_exception(), std::nullopt);
    }
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::connectMicrophoneForRecording()
{
    auto listen = startListening();
    co_await std::move(listen);
    auto timing = sendNativeStreamTimingControl(AudioSource::microphone, true);
    co_await std::move(timing);
}

void LiveTranscriptionViewModel::stopRecording(bool runPostStopActions)
{
    if (auto socket = microphoneWebSocketTask())
        closeWithTerminate(std::move(socket));
    setMicrophoneSocket(nullptr);
    for (auto* task : {&connectionTask_, &microphoneInputRecoveryTask_, &microphoneWebSocketRecoveryTask_, &timerTask_,
                       &globalLineBreakTimer_}) {
        if (*task)
            tasks_.cancel(**task);
        task->reset();
    }
    ++microphoneRecoveryGeneration;
    microphoneReconnectInFlight = false;
    microphoneReconnectAttempt = 0;
    stopMicrophoneAudioEngine();
    recordingClock().stop();
    setMicrophoneStreamTimingReady(false);
    isRecording.set(false);
    const bool liveWasOff = std::exchange(liveTranscriptionWasDisabledThisPart, false);
    if (runPostStopActions)
        triggerStopAutomationIfNeeded(liveWasOff);
}

void LiveTranscriptionViewModel::triggerStopAutomationIfNeeded(bool forceRetranscribe)
{
    const bool analyze = sessionAutoAnalyzeOnComplete.get();
    if (forceRetranscribe && analyze)
        sessionAutoAnalyzeTiming.set("after");
    std::vector<StopAutomationStep> steps;
    if (hasRecordedAudio.get() && (forceRetranscribe || sessionAutoRetranscribeOnStop.get())) {
        if (analyze && sessionAutoAnalyzeTiming.get() == "before")
            steps = {StopAutomationStep::analyze, StopAutomationStep::retranscribe};
        else if (analyze)
            steps = {StopAutomationStep::retranscribe, StopAutomationStep::analyze};
        else
            steps = {StopAutomationStep::retranscribe};
    } else if (analyze) {
        steps = {StopAutomationStep::analyze};
    }
    stopAutomationSteps.send(steps);
}

std::string LiveTranscriptionViewModel::recordingStatusMessage() const
{
    if (isCapturePaused.get())
        return "Paused";
    return sessionLiveTranscriptionEnabled.get() ? "Recording and transcribing..." : "Recording (live transcription off)";
}

void LiveTranscriptionViewModel::closeWithTerminate(Socket socket)
{
    tasks_.spawn("microphone socket close", [](Socket socket) -> boost::asio::awaitable<void> {
        try {
            auto terminate = socket->sendText(LiveSocketMessages::forceTerminate());
            co_await std::move(terminate);
        } catch (const std::exception&) {
            // Sent or not, the socket closes.
        }
        try {
            auto close = socket->close(1000);
            co_await std::move(close);
        } catch (const std::exception&) {
            // A socket that is already gone needs no close.
        }
    }(std::move(socket)));
}

void LiveTranscriptionViewModel::setupAudioEngine()
{
    if (!audioEngine_)
        audioEngine_ = dependencies_.audioEngines->makeEngine();
    const auto format = platform::audio::AudioFormat::float32(captureSampleRate, 1);
    if (!format)
        throw AudioError(AudioError::Kind::invalidFormat);
    audioEngine_->removeTap();
    // The tap holds the view model raw: removing it (stop, destruction) waits out a delivery.
    audioEngine_->installTap(captureBufferFrames, *format,
                             [this](const platform::audio::PCMBuffer& buffer, const platform::audio::AudioFormat&) {
                                 bool silent = true;
                                 auto bytes = pcm16Bytes(buffer, silent);
                                 microphoneSilenceTracker().markBuffer(silent);
                                 submitMicrophoneAudio(std::move(bytes), buffer.frameLength() / captureSampleRate);
                             });
    audioEngine_->prepare();
    audioEngine_->start();
    microphoneSilenceTracker().arm();
}

void LiveTranscriptionViewModel::submitMicrophoneAudio(std::shared_ptr<const std::string> bytes, double durationSeconds)
{
    const double start = std::max(0.0, recordingClock().elapsedSeconds() - durationSeconds);
    const auto canSend = [this] {
        std::lock_guard lock(microphoneGate_.mutex);
        return microphoneGate_.timingReady && microphoneGate_.socket != nullptr;
    };
    const auto send = [this](const OutboundAudioRetention::Chunk& chunk) { sendMicrophoneChunk(chunk, microphoneWebSocketTask()); };
    microphoneAudioRetention().submit(std::move(bytes), start, canSend, send);
}

void LiveTranscriptionViewModel::stopMicrophoneAudioEngine()
{
    microphoneSilenceTracker().disarm();
    microphoneSilenceReclaimAttempts = 0;
    isMicrophoneSilent.set(false);
    if (!audioEngine_)
        return;
    audioEngine_->removeTap();
    audioEngine_->pause();
    audioEngine_.reset();
}

void LiveTranscriptionViewModel::recoverMicrophoneCaptureAfterDeviceChange()
{
    if (microphoneInputRecoveryTask_ && tasks_.isRunning(*microphoneInputRecoveryTask_))
        return;
    microphoneInputRecoveryTask_ = tasks_.spawn(
        "microphone input recovery", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
            auto self = weak.lock();
            if (!self || !self->isRecording.get())
                co_return;
            self->stopMicrophoneAudioEngine();
            try {
                self->setupAudioEngine();
                auto reconnect = self->reconnectWebSocket();
                self.reset();
                co_await std::move(reconnect);
            } catch (const std::exception& e) {
                DevLogger::shared().error(std::string("Microphone input recovery failed: ") + e.what(), logContext);
            }
        }(weak_from_this()));
}

} // namespace nuvlo::meeting
