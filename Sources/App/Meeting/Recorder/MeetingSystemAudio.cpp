// The system-audio side's current recording and its socket: the recording's events, the socket's
// opening with the first-message wait, its messages (acknowledgements count only on the current
// socket; anything else is transcript), and its recovery with back-off, replay and the final
// give-up. A reconnection that outlives its recording closes what it opened.
#include "App/Meeting/Recorder/MeetingSystemAudio.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/system_error.hpp>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionConstants.h"
#include "App/Meeting/Recorder/LiveTranscriptionResponse.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/ReconnectBackoffPolicy.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/SystemAudioSession.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "App/Meeting/Recorder/SystemAudioValues.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/ProcessTap.h"
#include "Support/Logging/DevLogger.h"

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

MeetingSystemAudio::MeetingSystemAudio(SystemAudioSession& session, SystemAudioValues& values, audio::SecondsClock uptime)
    : session_(session)
    , values_(values)
    , uptime_(std::move(uptime))
{
}

MeetingSystemAudio::~MeetingSystemAudio() = default;

bool MeetingSystemAudio::systemAudioDecisionsApply()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 0, 0};
}

bool MeetingSystemAudio::systemSupportsTaps()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 2, 0};
}

std::shared_ptr<SystemAudioRecording> MeetingSystemAudio::renewRecording()
{
    return std::exchange(recording_, makeSystemAudioRecording());
}

void MeetingSystemAudio::releaseRecording()
{
    if (!recording_)
        return;
    if (recording_->socket())
        recording_->socket()->cancel();
    recording_->sender().updateGate([](auto& gate) { gate = {}; });
}

bool MeetingSystemAudio::isCaptureActive() const { return state_ && recording_->isCapturing(); }

std::shared_ptr<SystemAudioRecording> MeetingSystemAudio::makeSystemAudioRecording()
{
    auto made = std::make_shared<std::weak_ptr<SystemAudioRecording>>();
    const auto onMain = [weak = weak_from_this(), made](std::function<void(MeetingSystemAudio&)> action) {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, made, action = std::move(action)] {
            auto self = weak.lock();
            if (!self || !systemAudioDecisionsApply())
                return;
            // A stopped recording's sender, still sending what it held, speaks for no current socket.
            if (made->lock() != self->recording_) {
                DevLogger::shared().info("A report of a stopped recording's system-audio sender was ignored", logContext);
                return;
            }
            action(*self);
        });
    };
    SystemAudioRecording::Events events;
    events.sender.socketMissing = [onMain] {
        onMain([](MeetingSystemAudio& self) {
            const auto facts = self.session_.captureFacts();
            const auto state = facts.connectionState;
            if (facts.isRecording && (state == ConnectionState::recording || state == ConnectionState::connecting))
                self.recoverSystemAudioWebSocket("system audio is ready but no socket exists");
        });
    };
    events.sender.sendFailed = [onMain](std::string description) {
        onMain([description = std::move(description)](MeetingSystemAudio& self) {
            self.recoverSystemAudioWebSocket("send failed: " + description);
        });
    };
    events.levelChanged = [weak = weak_from_this()](float reading, float shown) {
        auto self = weak.lock();
        if (!self || !self->state_)
            return;
        self->state_->systemAudioLevel.set(reading);
        self->values_.systemAudioLevelSubject.set(shown);
    };
    events.recorderFailed = [weak = weak_from_this()](const std::string& message) {
        auto self = weak.lock();
        if (self && self->state_)
            self->handleSelectedProcessRecorderFailure(message);
    };
    auto recording = SystemAudioRecording::make(session_.recordingClock(), std::move(events), uptime_);
    *made = recording;
    recording->sender().updateGate([facts = session_.captureFacts()](auto& gate) {
        gate.isRecording = facts.isRecording;
        gate.isCapturePaused = facts.isCapturePaused;
    });
    return recording;
}

boost::asio::awaitable<MeetingSystemAudio::Socket> MeetingSystemAudio::startSystemAudioWebSocketConnection(std::string sourceName)
{
    const auto url = session_.openingSocketURL(AudioSource::systemAudio, sourceName, recording_->reconnectInFlight());
    recording_->setTimingReady(false);
    auto socket = session_.makeLiveSocket(url);
    recording_->setSocket(socket);
    auto first = session_.awaitFirstLiveMessage(socket, AudioSource::systemAudio);
    co_await std::move(first);
    co_return socket;
}

void MeetingSystemAudio::recoverSystemAudioWebSocket(const std::string& reason)
{
    auto& recording = *recording_;
    if (!session_.captureFacts().isRecording || recording.reconnectInFlight())
        return;
    ++recording.reconnectAttempt;
    if (recording.reconnectAttempt >= LiveTranscriptionConstants::reconnectGiveUpAttempt) {
        giveUpSystemAudioRecovery();
        return;
    }
    DevLogger::shared().info("Recovering the system-audio socket: " + reason, logContext);
    recording.setReconnectInFlight(true);
    recording.cancelSocket();
    session_.recorderTasks().spawn("system audio socket recovery", systemAudioRecoveryTask(weak_from_this(), recording_));
}

boost::asio::awaitable<void> MeetingSystemAudio::systemAudioRecoveryTask(std::weak_ptr<MeetingSystemAudio> weak,
                                                                        std::weak_ptr<SystemAudioRecording> recording)
{
    std::exception_ptr failure;
    {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (!self->session_.captureFacts().isRecording) {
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
            if (auto self = weak.lock(); self && self->recording_ == recording.lock())
                self->recoverSystemAudioWebSocket(reason);
        });
    }
    owner->setReconnectInFlight(false);
}

boost::asio::awaitable<void> MeetingSystemAudio::reconnectSystemAudioWebSocket()
{
    const auto recording = session_.captureFacts().startGeneration;
    const auto stillRecording = [this, recording] {
        const auto facts = session_.captureFacts();
        return facts.isRecording && facts.startGeneration == recording;
    };
    recording_->cancelSocket();
    const auto delay = systemSocketSeconds(ReconnectBackoffPolicy::delaySeconds(recording_->reconnectAttempt));
    if (!co_await runtime::sleepFor(delay) || !stillRecording())
        abandonSystemAudioReconnect();
    std::string sourceName = LiveTranscriptionConstants::systemAudioSourceName;
    if (values_.systemAudioCaptureMode.get() != SystemAudioCaptureMode::globalOutput) {
        if (!state_ || !state_->processTap)
            throw AudioError(AudioError::Kind::engineSetupFailed);
        sourceName = state_->processTap->process().name;
    }
    auto connect = startSystemAudioWebSocketConnection(sourceName);
    auto opened = co_await std::move(connect);
    if (!stillRecording()) {
        // The stop closed the socket it found; this one opened after it.
        if (recording_->socket() == opened)
            recording_->setSocket(nullptr);
        session_.closeWithTerminate(std::move(opened), {});
        abandonSystemAudioReconnect();
    }
    auto timing = session_.sendNativeStreamTimingControl(AudioSource::systemAudio, true);
    co_await std::move(timing);
}

void MeetingSystemAudio::giveUpSystemAudioRecovery()
{
    session_.showStatusMessage("System audio capture stopped and could not reconnect. Recording may be incomplete.");
    if (session_.captureFacts().hasMicrophoneSocket)
        return;
    session_.failRecording();
}

void MeetingSystemAudio::handleSystemAudioMessage(const Socket& socket, const net::WebSocketMessage& message)
{
    const auto text = LiveSocketMessages::frameText(message);
    if (!text)
        return;
    if (const auto bytes = OutboundAudioRetention::acknowledgedBytes(*text)) {
        if (socket == recording_->socket())
            recording_->sender().retention().acknowledge(*bytes);
        return;
    }
    processSystemAudioTranscriptionMessage(*text);
}

void MeetingSystemAudio::processSystemAudioTranscriptionMessage(const std::string& text)
{
    if (const auto response = session_.transcriptToApply(text))
        session_.appendLiveLines(response->lines, AudioSource::systemAudio);
}

} // namespace nuvlo::meeting
