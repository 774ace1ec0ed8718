#include "App/Meeting/Recorder/SystemAudioRecording.h"

#include <algorithm>

#include "App/Meeting/Recorder/RecordingClock.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/AudioProcessing/ProcessTap.h"
#include "Services/AudioProcessing/ProcessTapRecorder.h"
#include "Services/AudioProcessing/SystemOutputTap.h"
#include "Services/AudioProcessing/SystemOutputTapRecorder.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::meeting {

std::shared_ptr<SystemAudioRecording> SystemAudioRecording::make(RecordingClock& clock, Events events, audio::SecondsClock uptime)
{
    return std::shared_ptr<SystemAudioRecording>(new SystemAudioRecording(clock, std::move(events), std::move(uptime)));
}

SystemAudioRecording::SystemAudioRecording(RecordingClock& clock, Events events, audio::SecondsClock uptime)
    : clock_(clock)
    , events_(std::move(events))
    , sender_(SystemAudioChunkSender::make(clock, events_.sender, std::move(uptime)))
{
}

SystemAudioRecording::~SystemAudioRecording() = default;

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

void SystemAudioRecording::setReconnectInFlight(bool inFlight)
{
    reconnectInFlight_ = inFlight;
    sender_->updateGate([inFlight](auto& gate) { gate.isReconnectInFlight = inFlight; });
}

void SystemAudioRecording::startProcessTapRecorder(const std::shared_ptr<audio::ProcessTap>& tap,
                                                   const std::filesystem::path& file)
{
    auto recorder = std::make_shared<audio::ProcessTapRecorder>(file, tap);
    processTapRecorder_ = recorder;
    recorder->setOnAudioDataAvailable(blockConsumer());
    recorder->setOnRecordingFailure([weak = weak_from_this(), current = std::weak_ptr<audio::ProcessTapRecorder>(recorder)](
                                        const std::string& message) {
        auto self = weak.lock();
        // A report from a recorder that was replaced since changes nothing.
        if (!self || self->processTapRecorder_ != current.lock() || !self->events_.recorderFailed)
            return;
        self->events_.recorderFailed(message);
    });
    resetMeter();
    observeLevel(recorder->audioLevel());
    recorder->start();
}

void SystemAudioRecording::startGlobalOutputRecorder(const std::filesystem::path& file)
{
    globalOutputTap_ = std::make_shared<audio::SystemOutputTap>();
    globalOutputTap_->activate();
    if (const auto& error = globalOutputTap_->errorMessage())
        throw audio::TextError(*error);
    auto recorder = std::make_shared<audio::SystemOutputTapRecorder>(file, globalOutputTap_);
    globalOutputRecorder_ = recorder;
    recorder->setOnAudioDataAvailable(blockConsumer());
    resetMeter();
    observeLevel(recorder->audioLevel());
    recorder->start();
}

audio::TapRecorderCore::Consumer SystemAudioRecording::blockConsumer()
{
    return [weak = weak_from_this(), &clock = clock_](const std::string& bytes, double capturedUntil) {
        if (auto self = weak.lock())
            self->submit(std::make_shared<const std::string>(bytes), clock.elapsedSeconds(capturedUntil));
    };
}

void SystemAudioRecording::observeLevel(runtime::Observable<float>& level)
{
    levelObserver_ = level.subscribeToChanges([weak = weak_from_this()](float value) {
        auto self = weak.lock();
        if (self && self->events_.levelChanged)
            self->events_.levelChanged(value, std::clamp(self->meterState_.filteredLevel(value), 0.0f, 1.0f));
    });
}

void SystemAudioRecording::stopRecorders(std::function<void()> stopped)
{
    // At most one of the two records.
    if (auto recorder = std::exchange(processTapRecorder_, nullptr))
        recorder->stop();
    if (auto recorder = std::exchange(globalOutputRecorder_, nullptr))
        recorder->stop();
    if (stopped)
        stopped();
    levelObserver_.cancel();
    if (auto tap = std::exchange(globalOutputTap_, nullptr))
        tap->invalidate();
}

std::optional<std::filesystem::path> SystemAudioRecording::recorderFile() const
{
    if (processTapRecorder_)
        return processTapRecorder_->fileURL();
    if (globalOutputRecorder_)
        return globalOutputRecorder_->fileURL();
    return std::nullopt;
}

} // namespace nuvlo::meeting
