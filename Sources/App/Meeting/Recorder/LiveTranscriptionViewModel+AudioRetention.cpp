// Replaying retained audio on a new connection, and the watchdog that replaces a socket whose
// acknowledgements stalled.
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

boost::asio::awaitable<void> LiveTranscriptionViewModel::replayRetainedAudio(AudioSource source, Socket socket)
{
    auto [timingSent, sent] = runtime::AsyncStream<bool>::make();
    auto& marker = source == AudioSource::microphone ? microphoneRecording_->stream().marker() : systemAudioSender().marker();
    const auto timing = [&socket, &marker, sent = sent](std::optional<double> offset) {
        // The audio that follows has no place yet: the first chunk names it.
        if (!offset) {
            marker.deferTiming();
            sent->yield(true);
            return;
        }
        socket->send(net::WebSocketMessage::Kind::text,
                     std::make_shared<const std::string>(LiveSocketMessages::streamTiming(std::max(0.0, *offset))),
                     [sent](std::exception_ptr failure) {
                         if (failure)
                             sent->fail(failure);
                         else
                             sent->yield(true);
                     });
        marker.reset();
    };
    OutboundAudioRetention::ReplayResult result;
    if (source == AudioSource::microphone) {
        const auto recording = microphoneRecording_;
        auto& stream = recording->stream();
        const auto send = [&stream, &socket](const OutboundAudioRetention::Chunk& chunk) { stream.send(chunk, socket); };
        const auto goLive = [&stream] { stream.setTimingReady(true); };
        result = stream.retention().replay(timing, send, goLive);
    } else {
        result = systemAudioSender().replayRetainedAudio(timing, SystemAudioChunkTransport::over(socket));
        systemAudioRecording().setTimingReady(true);
    }
    auto next = timingSent.next();
    co_await std::move(next);
    if (result.replayedChunks == 0 && !result.droppedUnconfirmed && result.discardedBytes == 0)
        co_return;
    DevLogger::shared().warning(
        fmt::format("Replayed {:.1f} s of unconfirmed {} audio after reconnecting; {:.1f} s exceeded the retention "
                    "limit; dropped unconfirmed audio: {}",
                    double(result.replayedBytes) / OutboundAudioRetention::bytesPerSecond,
                    source == AudioSource::microphone ? "microphone" : "system",
                    double(result.discardedBytes) / OutboundAudioRetention::bytesPerSecond, result.droppedUnconfirmed),
        logContext);
}

void LiveTranscriptionViewModel::recordingStateDidChangeForAudioRetention(bool recording)
{
    microphoneAudioRetention().reset();
    systemAudioSender().retention().reset();
    if (audioStallWatchdogTask_)
        tasks_.cancel(*audioStallWatchdogTask_);
    audioStallWatchdogTask_.reset();
    if (recording)
        audioStallWatchdogTask_ = tasks_.spawn("acknowledgement watchdog", acknowledgementWatchdog(weak_from_this()));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::acknowledgementWatchdog(std::weak_ptr<LiveTranscriptionViewModel> weak)
{
    const auto period = std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(acknowledgementWatchdogSeconds));
    while (co_await runtime::sleepFor(period)) {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (self->isRecording.get() && !self->isCapturePaused.get())
            self->evaluateAcknowledgementStall();
    }
}

void LiveTranscriptionViewModel::evaluateAcknowledgementStall()
{
    if (microphoneWebSocketTask() && !microphoneRecording_->reconnectInFlight) {
        const auto waited = microphoneAudioRetention().acknowledgementWaitSeconds();
        if (waited && *waited > acknowledgementStallSeconds)
            microphoneSocket_->recoverMicrophoneWebSocket(fmt::format("no audio acknowledgement for {:.0f} s", *waited));
    }
    if (MeetingSystemAudio::systemAudioDecisionsApply() && systemAudioWebSocketTask() && !systemAudioRecording().reconnectInFlight()) {
        const auto waited = systemAudioSender().retention().acknowledgementWaitSeconds();
        if (waited && *waited > acknowledgementStallSeconds)
            systemAudio_->recoverSystemAudioWebSocket(fmt::format("no audio acknowledgement for {:.0f} s", *waited));
    }
}

} // namespace nuvlo::meeting
