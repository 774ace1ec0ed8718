// The system-audio socket: its address, opening with the first-message wait, the sender that
// feeds it, and its recovery with back-off, replay and the final give-up. A reconnection that
// outlives its recording closes what it opened.
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/system_error.hpp>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/ReconnectBackoffPolicy.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "App/Meeting/Recorder/WebSocketError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/ProcessTap.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

runtime::Duration systemSocketSeconds(double seconds)
{
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(seconds));
}

[[noreturn]] void abandonSystemAudioReconnect()
{
    throw boost::system::system_error(boost::asio::error::operation_aborted);
}

} // namespace

std::shared_ptr<SystemAudioRecording> LiveTranscriptionViewModel::makeSystemAudioRecording()
{
    auto made = std::make_shared<std::weak_ptr<SystemAudioRecording>>();
    const auto onMain = [weak = weak_from_this(), made](std::function<void(LiveTranscriptionViewModel&)> action) {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, made, action = std::move(action)] {
            auto self = weak.lock();
            if (!self || !systemAudioDecisionsApply())
                return;
            // A stopped recording's sender, still sending what it held, speaks for no current socket.
            if (made->lock() != self->systemAudioRecording_) {
                DevLogger::shared().info("A report of a stopped recording's system-audio sender was ignored", logContext);
                return;
            }
            action(*self);
        });
    };
    SystemAudioRecording::Events events;
    events.sender.socketMissing = [onMain] {
        onMain([](LiveTranscriptionViewModel& self) {
            const auto state = self.connectionState.get();
            if (self.isRecording.get() && (state == ConnectionState::recording || state == ConnectionState::connecting))
                self.recoverSystemAudioWebSocket("system audio is ready but no socket exists");
        });
    };
    events.sender.sendFailed = [onMain](std::string description) {
        onMain([description = std::move(description)](LiveTranscriptionViewModel& self) {
            self.recoverSystemAudioWebSocket("send failed: " + description);
        });
    };
    events.levelChanged = [weak = weak_from_this()](float reading, float shown) {
        auto self = weak.lock();
        if (!self || !self->systemAudioState_)
            return;
        self->systemAudioState_->systemAudioLevel.set(reading);
        self->systemAudioLevelSubject.set(shown);
    };
    events.recorderFailed = [weak = weak_from_this()](const std::string& message) {
        auto self = weak.lock();
        if (self && self->systemAudioState_)
            self->handleSelectedProcessRecorderFailure(message);
    };
    auto recording = SystemAudioRecording::make(recordingClock(), std::move(events), dependencies_.uptime);
    *made = recording;
    recording->sender().updateGate([this](auto& gate) {
        gate.isRecording = isRecording.get();
        gate.isCapturePaused = isCapturePaused.get();
    });
    return recording;
}

void LiveTranscriptionViewModel::setSystemAudioStreamTimingReady(bool ready) { systemAudioRecording_->setTimingReady(ready); }

std::string LiveTranscriptionViewModel::systemAudioSocketURL(const std::string& sourceName) const
{
    return liveSocketURL(systemAudioMeetingId.get(), sourceName, systemAudioRecording_->reconnectInFlight());
}

boost::asio::awaitable<LiveTranscriptionViewModel::Socket> LiveTranscriptionViewModel::startSystemAudioWebSocketConnection(
    std::string sourceName)
{
    if (!transcriptionSettings)
        throw WebSocketError(WebSocketError::Kind::invalidSettings);
    if (!systemAudioMeetingId.get())
        systemAudioMeetingId.set(newUUIDText());
    if (!sessionId)
        sessionId = newUUIDText();
    const auto url = systemAudioSocketURL(sourceName);
    setSystemAudioStreamTimingReady(false);
    auto socket = makeLiveSocket(url);
    systemAudioRecording_->setSocket(socket);
    auto first = awaitFirstLiveMessage(socket, AudioSource::systemAudio);
    co_await std::move(first);
    co_return socket;
}

void LiveTranscriptionViewModel::recoverSystemAudioWebSocket(const std::string& reason)
{
    auto& recording = *systemAudioRecording_;
    if (!isRecording.get() || recording.reconnectInFlight())
        return;
    ++recording.reconnectAttempt;
    if (recording.reconnectAttempt >= reconnectGiveUpAttempt) {
        giveUpSystemAudioRecovery();
        return;
    }
    DevLogger::shared().info("Recovering the system-audio socket: " + reason, logContext);
    recording.setReconnectInFlight(true);
    recording.cancelSocket();
    tasks_.spawn("system audio socket recovery", systemAudioRecoveryTask(weak_from_this(), systemAudioRecording_));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::systemAudioRecoveryTask(std::weak_ptr<LiveTranscriptionViewModel> weak,
                                                                                std::weak_ptr<SystemAudioRecording> recording)
{
    std::exception_ptr failure;
    {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (!self->isRecording.get()) {
            if (auto stopped = recording.lock())
                stopped->setReconnectInFlight(false);
            co_return;
        }
        try {
            auto reconnect = self->reconnectSystemAudioWebSocket();
            self.reset();
            co_await std::move(reconnect);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    auto self = weak.lock();
    auto owner = recording.lock();
    if (!self || !owner)
        co_return;
    if (!failure) {
        owner->reconnectAttempt = 0;
        owner->setReconnectInFlight(false);
        co_return;
    }
    if (!runtime::isCancellation(failure)) {
        const auto reason = "reconnect attempt failed: " + runtime::describeFailure(failure, "unknown error");
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, recording, reason] {
            // Only the recording it was for is recovered again.
            if (auto self = weak.lock(); self && self->systemAudioRecording_ == recording.lock())
                self->recoverSystemAudioWebSocket(reason);
        });
    }
    owner->setReconnectInFlight(false);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::reconnectSystemAudioWebSocket()
{
    const auto recording = startGeneration_;
    const auto stillRecording = [this, recording] { return isRecording.get() && startGeneration_ == recording; };
    systemAudioRecording_->cancelSocket();
    const auto delay = systemSocketSeconds(ReconnectBackoffPolicy::delaySeconds(systemAudioRecording_->reconnectAttempt));
    if (!co_await runtime::sleepFor(delay) || !stillRecording())
        abandonSystemAudioReconnect();
    std::string sourceName = systemAudioSourceName;
    if (systemAudioCaptureMode.get() != SystemAudioCaptureMode::globalOutput) {
        if (!systemAudioState_ || !systemAudioState_->processTap)
            throw AudioError(AudioError::Kind::engineSetupFailed);
        sourceName = systemAudioState_->processTap->process().name;
    }
    auto connect = startSystemAudioWebSocketConnection(sourceName);
    auto opened = co_await std::move(connect);
    if (!stillRecording()) {
        // The stop closed the socket it found; this one opened after it.
        if (systemAudioWebSocketTask() == opened)
            systemAudioRecording_->setSocket(nullptr);
        closeWithTerminate(std::move(opened));
        abandonSystemAudioReconnect();
    }
    auto timing = sendNativeStreamTimingControl(AudioSource::systemAudio, true);
    co_await std::move(timing);
}

void LiveTranscriptionViewModel::giveUpSystemAudioRecovery()
{
    statusMessage.set("System audio capture stopped and could not reconnect. Recording may be incomplete.");
    if (microphoneWebSocketTask())
        return;
    connectionState.set(ConnectionState::error);
    stopRecording(true);
}

} // namespace nuvlo::meeting
