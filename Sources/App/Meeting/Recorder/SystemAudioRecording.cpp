#include "App/Meeting/Recorder/SystemAudioRecording.h"

#include "Platform/Network/WebSocketTask.h"

namespace nuvlo::meeting {

std::shared_ptr<SystemAudioRecording> SystemAudioRecording::make(RecordingClock& clock, SystemAudioChunkSender::Events events,
                                                                 audio::SecondsClock uptime)
{
    return std::shared_ptr<SystemAudioRecording>(new SystemAudioRecording(clock, std::move(events), std::move(uptime)));
}

SystemAudioRecording::SystemAudioRecording(RecordingClock& clock, SystemAudioChunkSender::Events events,
                                           audio::SecondsClock uptime)
    : sender_(SystemAudioChunkSender::make(clock, std::move(events), std::move(uptime)))
{
}

void SystemAudioRecording::setSocket(Socket socket)
{
    socket_ = std::move(socket);
    auto transport = socket_ ? SystemAudioChunkTransport::over(socket_) : nullptr;
    sender_->updateGate([&transport](auto& gate) { gate.transport = std::move(transport); });
}

void SystemAudioRecording::cancelSocket()
{
    if (socket_)
        socket_->cancel();
    setSocket(nullptr);
}

void SystemAudioRecording::setTimingReady(bool ready)
{
    timingReady_ = ready;
    sender_->updateGate([ready](auto& gate) { gate.isStreamTimingReady = ready; });
}

} // namespace nuvlo::meeting
