// Sending microphone chunks with their stream clock markers, replaying retained audio on a new
// connection, and the watchdog that replaces a socket whose acknowledgements stalled.
#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::sendMicrophoneChunk(const OutboundAudioRetention::Chunk& chunk, const Socket& socket)
{
    if (!socket)
        return;
    if (recordingClock().claimMarker(AudioSource::microphone, chunk.startElapsed))
        socket->send(net::WebSocketMessage::Kind::text,
                     std::make_shared<const std::string>(LiveSocketMessages::streamClock(std::max(0.0, chunk.startElapsed))));
    socket->send(net::WebSocketMessage::Kind::binary, chunk.data,
                 [weak = weak_from_this(), main = runtime::Runtime::current().mainExecutor()](std::exception_ptr failure) {
                     if (!failure)
                         return;
                     boost::asio::post(main, [weak, failure] {
                         if (auto self = weak.lock())
                             self->recoverMicrophoneWebSocket("send failed: " + runtime::describeFailure(failure, "unknown error"));
                     });
                 });
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::replayRetainedAudio(AudioSource source, Socket socket)
{
    auto [timingSent, sent] = runtime::AsyncStream<bool>::make();
    const auto elapsed = std::max(0.0, recordingClock().elapsedSeconds());
    const auto timing = [this, &socket, source, sent = sent](double offset) {
        socket->send(net::WebSocketMessage::Kind::text,
                     std::make_shared<const std::string>(LiveSocketMessages::streamTiming(std::max(0.0, offset))),
                     [sent](std::exception_ptr failure) {
                         if (failure)
                             sent->fail(failure);
                         else
                             sent->yield(true);
                     });
        recordingClock().resetMarker(source);
    };
    OutboundAudioRetention::ReplayResult result;
    if (source == AudioSource::microphone) {
        const auto send = [this, &socket](const OutboundAudioRetention::Chunk& chunk) { sendMicrophoneChunk(chunk, socket); };
        const auto goLive = [this] { setMicrophoneStreamTimingReady(true); };
        result = microphoneAudioRetention().replay(elapsed, timing, send, goLive);
    } else {
        result = systemAudioSender_->replayRetainedAudio(elapsed, timing, SystemAudioChunkTransport::over(socket));
        setSystemAudioStreamTimingReady(true);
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
    systemAudioSender_->retention().reset();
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
    if (microphoneWebSocketTask() && !microphoneReconnectInFlight) {
        const auto waited = microphoneAudioRetention().acknowledgementWaitSeconds();
        if (waited && *waited > acknowledgementStallSeconds)
            recoverMicrophoneWebSocket(fmt::format("no audio acknowledgement for {:.0f} s", *waited));
    }
    if (systemAudioDecisionsApply() && systemAudioWebSocketTask_ && !systemAudioReconnectInFlight) {
        const auto waited = systemAudioSender_->retention().acknowledgementWaitSeconds();
        if (waited && *waited > acknowledgementStallSeconds)
            recoverSystemAudioWebSocket(fmt::format("no audio acknowledgement for {:.0f} s", *waited));
    }
}

} // namespace nuvlo::meeting
