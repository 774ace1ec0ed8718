// The microphone's live socket: settings, opening and its first-message wait, the receive loops
// and message handling of both sockets, the microphone's reconnection with back-off and its
// final give-up.
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionResponse.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/ReconnectBackoffPolicy.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/WebSocketError.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

using std::chrono::duration_cast;

runtime::Duration recorderSeconds(double seconds)
{
    return duration_cast<runtime::Duration>(std::chrono::duration<double>(seconds));
}

// The text of a text frame, or of a binary frame that is UTF-8; none otherwise.
std::optional<std::string> liveFrameText(const net::WebSocketMessage& message)
{
    if (message.kind == net::WebSocketMessage::Kind::text)
        return message.data;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data.data());
    std::size_t index = 0;
    const std::size_t size = message.data.size();
    while (index < size) {
        const unsigned char lead = bytes[index];
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || index + length > size)
            return std::nullopt;
        for (std::size_t next = 1; next < length; ++next)
            if ((bytes[index + next] & 0xC0) != 0x80)
                return std::nullopt;
        index += length;
    }
    return message.data;
}

bool isSilentStatus(const LiveTranscriptionResponse& response)
{
    return response.status == "recording_only" || response.status == "live_transcription_unavailable";
}

} // namespace

boost::asio::awaitable<void> LiveTranscriptionViewModel::fetchTranscriptionSettings()
{
    APIRequest request;
    request.path = "/settings/transcription";
    request.waitsForBackend = false;
    auto send = client().send(std::move(request));
    const auto answer = co_await std::move(send);
    if (answer.status != 200)
        throw WebSocketError(WebSocketError::Kind::invalidResponse);
    auto settings = json::decodeJSON<TranscriptionSettingsResponse>(answer.body).settings;
    postProcessingModel.set(PostProcessingAutomation::executionModel(settings.selectedModel, postProcessingModel.get()));
    if (!sessionAutomationSeeded) {
        sessionAutoRetranscribeOnStop.set(settings.autoRetranscribeOnStop);
        sessionAutoRetranscribeDuringRecording.set(settings.autoRetranscribeDuringRecording);
        sessionRetranscribeWindowSeconds = settings.retranscribeWindowSeconds;
        sessionAutoAnalyzeOnComplete.set(settings.autoAnalyzeOnComplete);
        sessionAutoAnalyzeModes.set(settings.autoAnalyzeModes);
        sessionAutoAnalyzeCustomInstructions.set(settings.autoAnalyzeCustomInstructions);
        sessionAutoAnalyzeTiming.set(settings.autoAnalyzeTiming);
        sessionAutomationSeeded = true;
    }
    transcriptionSettings = std::move(settings);
}

std::string LiveTranscriptionViewModel::microphoneSocketURL() const
{
    return liveSocketURL(microphoneMeetingId.get(), std::string(toText(AudioSource::microphone)),
                         microphoneRecording_->reconnectInFlight);
}

std::string LiveTranscriptionViewModel::liveSocketURL(const std::optional<std::string>& meetingId,
                                                      const std::string& sourceName, bool reconnecting) const
{
    const auto port = client().currentPort();
    if (!transcriptionSettings || port <= 0 || port > 65535)
        throw WebSocketError(WebSocketError::Kind::invalidURL);
    std::vector<std::pair<std::string, std::string>> items{
        {"model", transcriptionSettings->selectedModel},
        {"language", transcriptionSettings->language},
        {"client", "native"},
        {"live_transcription", sessionLiveTranscriptionEnabled.get() ? "true" : "false"},
    };
    if (const auto& engine = sessionLiveEngineOverride.get())
        items.emplace_back("live_engine", *engine);
    items.emplace_back(audioAcknowledgmentQueryItem.first, audioAcknowledgmentQueryItem.second);
    const auto& name = meetingName.get();
    if (!name.empty()) {
        if (meetingId)
            items.emplace_back("meeting_id", *meetingId);
        items.emplace_back("meeting_name", name + " - " + sourceName);
        if (!meetingPurpose.get().empty())
            items.emplace_back("meeting_purpose", meetingPurpose.get());
        if (!meetingParticipants.get().empty())
            items.emplace_back("meeting_participants", meetingParticipants.get());
        items.emplace_back("audio_source", sourceName);
        if (sessionId)
            items.emplace_back("session_id", *sessionId);
        for (auto& item : resumeRecordingQueryItems())
            items.push_back(std::move(item));
        if (reconnecting)
            items.emplace_back("reconnect", "true");
    }
    std::string url = fmt::format("ws://localhost:{}{}", port, asrPath);
    for (std::size_t index = 0; index < items.size(); ++index)
        url += (index == 0 ? "?" : "&") + URLEncoding::queryValue(items[index].first) + "="
               + URLEncoding::queryValue(items[index].second);
    return url;
}

std::string LiveTranscriptionViewModel::systemAudioSocketURL(const std::string& sourceName, bool reconnecting)
{
    if (!transcriptionSettings)
        throw WebSocketError(WebSocketError::Kind::invalidSettings);
    if (!systemAudioMeetingId.get())
        systemAudioMeetingId.set(newUUIDText());
    if (!sessionId)
        sessionId = newUUIDText();
    return liveSocketURL(systemAudioMeetingId.get(), sourceName, reconnecting);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::startListening()
{
    if (!transcriptionSettings)
        throw WebSocketError(WebSocketError::Kind::invalidSettings);
    if (!microphoneMeetingId.get())
        microphoneMeetingId.set(newUUIDText());
    if (!sessionId)
        sessionId = newUUIDText();
    const auto url = microphoneSocketURL();
    setMicrophoneStreamTimingReady(false);
    auto socket = makeLiveSocket(url);
    setMicrophoneSocket(socket);
    auto first = awaitFirstLiveMessage(socket, AudioSource::microphone);
    co_await std::move(first);
}

LiveTranscriptionViewModel::Socket LiveTranscriptionViewModel::makeLiveSocket(const std::string& url) const
{
    auto options = client().authorizedWebSocketOptions(url);
    options.writeStallTimeout = recorderSeconds(writeStallSeconds);
    return net::WebSocketTask::create(url, std::move(options));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::awaitFirstLiveMessage(Socket socket, AudioSource source)
{
    // The first message of any kind, or the first receive's failure, or the time-out, ends the wait.
    auto [confirmed, confirm] = runtime::AsyncStream<bool>::make();
    tasks_.spawn("live socket first message",
                 [](std::weak_ptr<LiveTranscriptionViewModel> weak, Socket socket, AudioSource source,
                    std::shared_ptr<runtime::AsyncStream<bool>::Continuation> confirm) -> boost::asio::awaitable<void> {
                     std::optional<net::WebSocketMessage> first;
                     try {
                         auto open = socket->connect();
                         co_await std::move(open);
                         auto receive = socket->receive();
                         first = co_await std::move(receive);
                     } catch (const std::exception&) {
                         confirm->fail(std::current_exception());
                         co_return;
                     }
                     auto self = weak.lock();
                     if (!self)
                         co_return;
                     const auto text = liveFrameText(*first);
                     if (source == AudioSource::microphone) {
                         if (text)
                             self->processTranscriptionMessage(*text);
                         confirm->yield(true);
                         if (self->microphoneWebSocketTask() == socket)
                             self->receiveMicrophoneMessages();
                         co_return;
                     }
                     if (text)
                         self->processSystemAudioTranscriptionMessage(*text);
                     confirm->yield(true);
                     if (self->systemAudioWebSocketTask() == socket)
                         self->tasks_.spawn("system audio receive", receiveLoop(weak, socket, AudioSource::systemAudio));
                 }(weak_from_this(), socket, source, confirm));
    auto& connectionTask = source == AudioSource::microphone ? connectionTask_ : systemAudioConnectionTask_;
    connectionTask = tasks_.spawn(
        "live socket connection timeout",
        [](std::shared_ptr<runtime::AsyncStream<bool>::Continuation> confirm, AudioSource source) -> boost::asio::awaitable<void> {
            if (co_await runtime::sleepFor(recorderSeconds(connectionTimeoutSeconds)))
                confirm->fail(std::make_exception_ptr(LiveSocketConnectionTimeout(source)));
        }(confirm, source));
    const auto timeoutTask = *connectionTask;
    std::exception_ptr failure;
    try {
        auto next = confirmed.next();
        co_await std::move(next);
    } catch (...) {
        failure = std::current_exception();
    }
    tasks_.cancel(timeoutTask);
    auto& current = source == AudioSource::microphone ? connectionTask_ : systemAudioConnectionTask_;
    if (current == timeoutTask)
        current.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void LiveTranscriptionViewModel::receiveMicrophoneMessages()
{
    if (auto socket = microphoneWebSocketTask())
        tasks_.spawn("microphone receive", receiveLoop(weak_from_this(), socket, AudioSource::microphone));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::receiveLoop(std::weak_ptr<LiveTranscriptionViewModel> weak,
                                                                    Socket socket, AudioSource source)
{
    while (true) {
        std::optional<net::WebSocketMessage> message;
        std::exception_ptr failure;
        try {
            auto receive = socket->receive();
            message = co_await std::move(receive);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        auto self = weak.lock();
        if (!self)
            co_return;
        if (failure) {
            self->handleError(failure, source, socket);
            co_return;
        }
        if (source == AudioSource::microphone)
            self->handleMicrophoneMessage(socket, *message);
        else
            self->handleSystemAudioMessage(socket, *message);
    }
}

void LiveTranscriptionViewModel::handleMicrophoneMessage(const Socket& socket, const net::WebSocketMessage& message)
{
    const auto text = liveFrameText(message);
    if (!text)
        return;
    if (const auto bytes = OutboundAudioRetention::acknowledgedBytes(*text)) {
        // An acknowledgement of a superseded socket says nothing about the current connection.
        if (socket == microphoneWebSocketTask())
            microphoneAudioRetention().acknowledge(*bytes);
        return;
    }
    processMicrophoneTranscriptionMessage(*text);
}

void LiveTranscriptionViewModel::processTranscriptionMessage(const std::string& text)
{
    auto response = LiveTranscriptionResponse::decode(text);
    if (!response || isSilentStatus(*response))
        return;
    if (response->state)
        if (auto state = transcriptionStateFromText(*response->state))
            transcriptionState.set(*state);
    accumulatedDuration.set(response->accumulatedDuration.value_or(0));
    lastTriggerReason.set(response->triggerReason);
    // A reconnection or a resumed part keeps what is shown: the lines join the microphone's.
    appendLiveLines(response->lines, AudioSource::microphone);
    if (response->bufferTranscription && !response->bufferTranscription->empty()) {
        auto lines = transcriptionLines.get();
        TranscriptionLine interim;
        interim.id = newUUIDText();
        interim.text = *response->bufferTranscription;
        interim.isInterim = true;
        lines.push_back(std::move(interim));
        transcriptionLines.set(std::move(lines));
    }
}

std::optional<LiveTranscriptionResponse> LiveTranscriptionViewModel::transcriptToApply(const std::string& text)
{
    auto response = LiveTranscriptionResponse::decode(text);
    if (!response || response->status == "recording_only")
        return std::nullopt;
    if (response->status == "live_transcription_unavailable") {
        handleLiveTranscriptionUnavailable();
        return std::nullopt;
    }
    return response;
}

void LiveTranscriptionViewModel::processMicrophoneTranscriptionMessage(const std::string& text)
{
    const auto response = transcriptToApply(text);
    if (!response)
        return;
    if (response->state)
        if (auto state = transcriptionStateFromText(*response->state))
            transcriptionState.set(*state);
    if (response->accumulatedDuration)
        accumulatedDuration.set(*response->accumulatedDuration);
    if (response->triggerReason)
        lastTriggerReason.set(response->triggerReason);
    appendLiveLines(response->lines, AudioSource::microphone);
}

void LiveTranscriptionViewModel::handleSystemAudioMessage(const Socket& socket, const net::WebSocketMessage& message)
{
    const auto text = liveFrameText(message);
    if (!text)
        return;
    if (const auto bytes = OutboundAudioRetention::acknowledgedBytes(*text)) {
        if (socket == systemAudioWebSocketTask())
            systemAudioSender().retention().acknowledge(*bytes);
        return;
    }
    processSystemAudioTranscriptionMessage(*text);
}

void LiveTranscriptionViewModel::processSystemAudioTranscriptionMessage(const std::string& text)
{
    if (const auto response = transcriptToApply(text))
        appendLiveLines(response->lines, AudioSource::systemAudio);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::reconnectWebSocket()
{
    if (auto old = microphoneWebSocketTask())
        old->cancel();
    setMicrophoneSocket(nullptr);
    connectionState.set(ConnectionState::connecting);
    statusMessage.set("Connection lost, reconnecting...");
    const auto delay = ReconnectBackoffPolicy::delaySeconds(microphoneRecording_->reconnectAttempt);
    if (!co_await runtime::sleepFor(recorderSeconds(delay)))
        throw boost::system::system_error(boost::asio::error::operation_aborted);
    auto listen = startListening();
    co_await std::move(listen);
    auto timing = sendNativeStreamTimingControl(AudioSource::microphone, true);
    co_await std::move(timing);
    connectionState.set(ConnectionState::recording);
    statusMessage.set(recordingStatusMessage());
    microphoneRecording_->reconnectAttempt = 0;
}

void LiveTranscriptionViewModel::recoverMicrophoneWebSocket(const std::string& reason)
{
    if (!isRecording.get() || microphoneRecording_->reconnectInFlight
        || (microphoneInputRecoveryTask_ && tasks_.isRunning(*microphoneInputRecoveryTask_)))
        return;
    ++microphoneRecording_->reconnectAttempt;
    if (microphoneRecording_->reconnectAttempt >= reconnectGiveUpAttempt) {
        giveUpMicrophoneRecovery();
        return;
    }
    DevLogger::shared().info("Recovering the microphone socket: " + reason, logContext);
    const auto generation = ++microphoneRecoveryGeneration;
    microphoneRecording_->reconnectInFlight = true;
    microphoneWebSocketRecoveryTask_ = tasks_.spawn("microphone socket recovery", recoveryTask(weak_from_this(), generation));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::recoveryTask(std::weak_ptr<LiveTranscriptionViewModel> weak,
                                                                     std::uint64_t generation)
{
    std::exception_ptr failure;
    {
        auto self = weak.lock();
        if (!self || self->microphoneRecoveryGeneration != generation || !self->isRecording.get())
            co_return;
        auto reconnect = reconnectReleasing(std::move(self));
        failure = co_await std::move(reconnect);
    }
    auto self = weak.lock();
    if (!self || self->microphoneRecoveryGeneration != generation)
        co_return;
    self->microphoneWebSocketRecoveryTask_.reset();
    self->microphoneRecording_->reconnectInFlight = false;
    if (failure && !runtime::isCancellation(failure)) {
        const auto reason = "reconnect attempt failed: " + runtime::describeFailure(failure, "unknown error");
        self->recoverMicrophoneWebSocket(reason);
    }
}

boost::asio::awaitable<std::exception_ptr> LiveTranscriptionViewModel::reconnectReleasing(
    std::shared_ptr<LiveTranscriptionViewModel> self)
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

void LiveTranscriptionViewModel::giveUpMicrophoneRecovery()
{
    const auto message = "Microphone audio capture stopped and could not reconnect. Recording may be incomplete.";
    enableMicrophone.set(false);
    if (isSystemAudioAvailable.get() && systemAudioWebSocketTask()) {
        statusMessage.set(message);
        return;
    }
    // The stop comes first so that what it shows does not hide why.
    stopRecording(true);
    statusMessage.set(message);
    connectionState.set(ConnectionState::error);
}

} // namespace nuvlo::meeting
