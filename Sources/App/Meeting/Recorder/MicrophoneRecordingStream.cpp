#include "App/Meeting/Recorder/MicrophoneRecordingStream.h"

#include <algorithm>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "Platform/Network/WebSocketTask.h"

namespace nuvlo::meeting {

std::shared_ptr<MicrophoneRecordingStream> MicrophoneRecordingStream::make(std::shared_ptr<MicrophoneBackupWriter> backup,
                                                                           audio::SecondsClock uptime,
                                                                           SendFailed sendFailed)
{
    return std::shared_ptr<MicrophoneRecordingStream>(
        new MicrophoneRecordingStream(std::move(backup), std::move(uptime), std::move(sendFailed)));
}

MicrophoneRecordingStream::MicrophoneRecordingStream(std::shared_ptr<MicrophoneBackupWriter> backup,
                                                     audio::SecondsClock uptime, SendFailed sendFailed)
    : backup_(std::move(backup))
    , retention_(OutboundAudioRetention::defaultMaxBytes, std::move(uptime))
    , sendFailed_(std::move(sendFailed))
{
}

void MicrophoneRecordingStream::submit(std::shared_ptr<const std::string> pcm16, double startElapsed)
{
    if (!backup_) {
        sendRetained(std::move(pcm16), startElapsed);
        return;
    }
    backup_->write(pcm16, [self = shared_from_this(), pcm16, startElapsed] { self->sendRetained(pcm16, startElapsed); });
}

void MicrophoneRecordingStream::sendRetained(std::shared_ptr<const std::string> pcm16, double startElapsed)
{
    Socket socket;
    bool ready = false;
    {
        std::lock_guard lock(mutex_);
        socket = socket_;
        ready = timingReady_;
    }
    const auto canSend = [&] { return ready && socket != nullptr; };
    const auto sendOn = [this, &socket](const OutboundAudioRetention::Chunk& chunk) { send(chunk, socket); };
    retention_.submit(std::move(pcm16), startElapsed, canSend, sendOn);
}

void MicrophoneRecordingStream::send(const OutboundAudioRetention::Chunk& chunk, const Socket& socket)
{
    if (!socket)
        return;
    const auto announcement =
        marker_.claim(chunk.startElapsed, double(chunk.data->size()) / OutboundAudioRetention::bytesPerSecond);
    const double place = std::max(0.0, chunk.startElapsed);
    if (announcement == StreamClockMarker::Announcement::timingAndClock)
        socket->send(net::WebSocketMessage::Kind::text,
                     std::make_shared<const std::string>(LiveSocketMessages::streamTiming(place)));
    if (announcement != StreamClockMarker::Announcement::none)
        socket->send(net::WebSocketMessage::Kind::text,
                     std::make_shared<const std::string>(LiveSocketMessages::streamClock(place)));
    socket->send(net::WebSocketMessage::Kind::binary, chunk.data,
                 [weak = std::weak_ptr<net::WebSocketTask>(socket), sendFailed = sendFailed_](std::exception_ptr failure) {
                     // A socket that is gone is no recording's current one.
                     if (auto socket = weak.lock(); failure && socket && sendFailed)
                         sendFailed(socket, failure);
                 });
}

void MicrophoneRecordingStream::whenFlushed(std::function<void()> handler)
{
    if (backup_)
        backup_->whenFlushed(std::move(handler));
    else
        handler();
}

MicrophoneRecordingStream::Socket MicrophoneRecordingStream::socket() const
{
    std::lock_guard lock(mutex_);
    return socket_;
}

void MicrophoneRecordingStream::setSocket(Socket socket)
{
    std::lock_guard lock(mutex_);
    socket_ = std::move(socket);
}

bool MicrophoneRecordingStream::timingReady() const
{
    std::lock_guard lock(mutex_);
    return timingReady_;
}

void MicrophoneRecordingStream::setTimingReady(bool ready)
{
    std::lock_guard lock(mutex_);
    timingReady_ = ready;
}

} // namespace nuvlo::meeting
