// The microphone's live socket: its address and opening (at a start, with the timing that
// follows), its messages (acknowledgements and transcript), its reconnection with back-off, the
// recovery task that runs it and the final give-up.
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionConstants.h"
#include "App/Meeting/Recorder/LiveTranscriptionResponse.h"
#include "App/Meeting/Recorder/LiveTranscriptionValues.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/MicrophoneSocketSession.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/ReconnectBackoffPolicy.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

runtime::Duration microphoneSocketSeconds(double seconds)
{
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(seconds));
}

bool isSilentStatus(const LiveTranscriptionResponse& response)
{
    return response.status == "recording_only" || response.status == "live_transcription_unavailable";
}

} // namespace

MeetingMicrophoneSocket::MeetingMicrophoneSocket(MicrophoneSocketSession& session, LiveTranscriptionValues& values)
    : session_(session)
    , values_(values)
{
}

MeetingMicrophoneSocket::~MeetingMicrophoneSocket() = default;

std::uint64_t MeetingMicrophoneSocket::cancelRecovery()
{
    if (auto task = std::exchange(recoveryTask_, std::nullopt))
        session_.recorderTasks().cancel(*task);
    return ++recoveryGeneration_;
}

std::string MeetingMicrophoneSocket::microphoneSocketURL() const
{
    return session_.liveSocketURL(values_.microphoneMeetingId.get(), std::string(toText(AudioSource::microphone)),
                                  session_.microphoneRecording().reconnectInFlight);
}

boost::asio::awaitable<void> MeetingMicrophoneSocket::startListening()
{
    auto& stream = session_.microphoneRecording().stream();
    const auto url = session_.openingSocketURL(AudioSource::microphone, std::string(toText(AudioSource::microphone)),
                                               session_.microphoneRecording().reconnectInFlight);
    stream.setTimingReady(false);
    auto socket = session_.makeLiveSocket(url);
    stream.setSocket(socket);
    auto first = session_.awaitFirstLiveMessage(socket, AudioSource::microphone);
    co_await std::move(first);
}

boost::asio::awaitable<void> MeetingMicrophoneSocket::connectMicrophoneForRecording()
{
    if (!values_.enableMicrophone.get())
        co_return;
    auto listen = startListening();
    co_await std::move(listen);
    auto timing = session_.sendNativeStreamTimingControl(AudioSource::microphone, true);
    co_await std::move(timing);
}

void MeetingMicrophoneSocket::handleMicrophoneMessage(const Socket& socket, const net::WebSocketMessage& message)
{
    const auto text = LiveSocketMessages::frameText(message);
    if (!text)
        return;
    if (const auto bytes = OutboundAudioRetention::acknowledgedBytes(*text)) {
        // An acknowledgement of a superseded socket says nothing about the current connection.
        if (auto& stream = session_.microphoneRecording().stream(); socket == stream.socket())
            stream.retention().acknowledge(*bytes);
        return;
    }
    processMicrophoneTranscriptionMessage(*text);
}

void MeetingMicrophoneSocket::processTranscriptionMessage(const std::string& text)
{
    auto response = LiveTranscriptionResponse::decode(text);
    if (!response || isSilentStatus(*response))
        return;
    if (response->state)
        if (auto state = transcriptionStateFromText(*response->state))
            values_.transcriptionState.set(*state);
    values_.accumulatedDuration.set(response->accumulatedDuration.value_or(0));
    values_.lastTriggerReason.set(response->triggerReason);
    // A reconnection or a resumed part keeps what is shown: the lines join the microphone's.
    session_.appendLiveLines(response->lines, AudioSource::microphone);
    if (response->bufferTranscription && !response->bufferTranscription->empty()) {
        auto lines = values_.transcriptionLines.get();
        TranscriptionLine interim;
        interim.id = newUUIDText();
        interim.text = *response->bufferTranscription;
        interim.isInterim = true;
        lines.push_back(std::move(interim));
        values_.transcriptionLines.set(std::move(lines));
    }
}

void MeetingMicrophoneSocket::processMicrophoneTranscriptionMessage(const std::string& text)
{
    const auto response = session_.transcriptToApply(text);
    if (!response)
        return;
    if (response->state)
        if (auto state = transcriptionStateFromText(*response->state))
            values_.transcriptionState.set(*state);
    if (response->accumulatedDuration)
        values_.accumulatedDuration.set(*response->accumulatedDuration);
    if (response->triggerReason)
        values_.lastTriggerReason.set(response->triggerReason);
    session_.appendLiveLines(response->lines, AudioSource::microphone);
}

boost::asio::awaitable<void> MeetingMicrophoneSocket::reconnectWebSocket()
{
    if (auto old = session_.microphoneRecording().stream().socket())
        old->cancel();
    session_.microphoneRecording().stream().setSocket(nullptr);
    values_.connectionState.set(ConnectionState::connecting);
    values_.statusMessage.set("Connection lost, reconnecting...");
    const auto delay = ReconnectBackoffPolicy::delaySeconds(session_.microphoneRecording().reconnectAttempt);
    if (!co_await runtime::sleepFor(microphoneSocketSeconds(delay)))
        throw boost::system::system_error(boost::asio::error::operation_aborted);
    auto listen = startListening();
    co_await std::move(listen);
    auto timing = session_.sendNativeStreamTimingControl(AudioSource::microphone, true);
    co_await std::move(timing);
    values_.connectionState.set(ConnectionState::recording);
    values_.statusMessage.set(session_.recordingStatusMessage());
    session_.microphoneRecording().reconnectAttempt = 0;
}

void MeetingMicrophoneSocket::recoverMicrophoneWebSocket(const std::string& reason)
{
    auto& recording = session_.microphoneRecording();
    if (!values_.isRecording.get() || recording.reconnectInFlight || session_.isRecoveringMicrophoneInput())
        return;
    ++recording.reconnectAttempt;
    if (recording.reconnectAttempt >= LiveTranscriptionConstants::reconnectGiveUpAttempt) {
        giveUpMicrophoneRecovery();
        return;
    }
    DevLogger::shared().info("Recovering the microphone socket: " + reason, logContext);
    const auto generation = ++recoveryGeneration_;
    recording.reconnectInFlight = true;
    recoveryTask_ = session_.recorderTasks().spawn("microphone socket recovery", recoveryTask(weak_from_this(), generation));
}

boost::asio::awaitable<void> MeetingMicrophoneSocket::recoveryTask(std::weak_ptr<MeetingMicrophoneSocket> weak,
                                                                  std::uint64_t generation)
{
    std::exception_ptr failure;
    {
        auto self = weak.lock();
        if (!self || self->recoveryGeneration_ != generation || !self->values_.isRecording.get())
            co_return;
        auto reconnect = reconnectReleasing(std::move(self));
        failure = co_await std::move(reconnect);
    }
    auto self = weak.lock();
    if (!self || self->recoveryGeneration_ != generation)
        co_return;
    self->recoveryTask_.reset();
    self->session_.microphoneRecording().reconnectInFlight = false;
    if (failure && !runtime::isCancellation(failure)) {
        const auto reason = "reconnect attempt failed: " + runtime::describeFailure(failure, "unknown error");
        self->recoverMicrophoneWebSocket(reason);
    }
}

boost::asio::awaitable<std::exception_ptr> MeetingMicrophoneSocket::reconnectReleasing(
    std::shared_ptr<MeetingMicrophoneSocket> self)
{
    try {
        auto reconnect = self->reconnectWebSocket();
        self.reset();
        co_await std::move(reconnect);
    } catch (...) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

void MeetingMicrophoneSocket::giveUpMicrophoneRecovery()
{
    const auto message = "Microphone audio capture stopped and could not reconnect. Recording may be incomplete.";
    values_.enableMicrophone.set(false);
    if (session_.systemAudioGoesOn()) {
        values_.statusMessage.set(message);
        return;
    }
    // The stop comes first so that what it shows does not hide why.
    session_.stopRecording(true);
    values_.statusMessage.set(message);
    values_.connectionState.set(ConnectionState::error);
}

} // namespace nuvlo::meeting
