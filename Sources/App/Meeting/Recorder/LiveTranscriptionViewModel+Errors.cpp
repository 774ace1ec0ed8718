// Sorting failures into those to ignore, reconnect after, warn about and stop on; and the
// recording time shown.
#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/LiveSocketFailure.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

boost::asio::awaitable<void> recordingTimer(std::weak_ptr<LiveTranscriptionViewModel> weak)
{
    auto next = runtime::Runtime::current().clock().now();
    while (true) {
        next += std::chrono::seconds(1);
        if (!co_await runtime::sleepUntil(next))
            co_return;
        auto self = weak.lock();
        if (!self)
            co_return;
        self->updateRecordingTime();
    }
}

} // namespace

void LiveTranscriptionViewModel::handleError(std::exception_ptr error, std::optional<AudioSource> source, Socket socket)
{
    auto failure = LiveSocketFailure::classify(error);
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak = weak_from_this(), failure = std::move(failure), source,
                                                                   socket = std::move(socket)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (socket && source
            && socket != (*source == AudioSource::microphone ? self->microphoneWebSocketTask() : self->systemAudioWebSocketTask())) {
            DevLogger::shared().info("A superseded " + std::string(*source == AudioSource::microphone ? "microphone" : "system-audio")
                                         + " socket failed: " + failure.description,
                                     logContext);
            return;
        }
        const bool recording = self->isRecording.get();
        if (failure.cancellationLike && !(recording && self->connectionState.get() != ConnectionState::ready))
            return;
        if (recording && source && failure.connectionLoss) {
            if (*source == AudioSource::microphone)
                self->microphoneSocket_->recoverMicrophoneWebSocket("receive failed: " + failure.description);
            else
                self->systemAudio_->recoverSystemAudioWebSocket("receive failed: " + failure.description);
            return;
        }
        if (failure.transient) {
            self->statusMessage.set("Connection issue, attempting to reconnect...");
            self->connectionState.set(ConnectionState::connecting);
            if (self->enableMicrophone.get())
                self->microphoneSocket_->recoverMicrophoneWebSocket("connection issue: " + failure.description);
            return;
        }
        if (failure.fatal) {
            // The stop comes first so that what it shows does not hide the error.
            self->stopRecording(true);
            self->statusMessage.set("Error: " + failure.description);
            self->connectionState.set(ConnectionState::error);
            return;
        }
        self->statusMessage.set("Warning: " + failure.description);
    });
}

void LiveTranscriptionViewModel::startTimer()
{
    if (timerTask_)
        tasks_.cancel(*timerTask_);
    timerTask_ = tasks_.spawn("recording time", recordingTimer(weak_from_this()));
}

void LiveTranscriptionViewModel::updateRecordingTime()
{
    if (recordingStartTime)
        recordingTimeString.set(RecordingClock::timeText(recordingClock().elapsedSeconds()));
}

} // namespace nuvlo::meeting
