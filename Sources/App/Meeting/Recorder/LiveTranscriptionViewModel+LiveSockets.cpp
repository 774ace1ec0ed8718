// The live sockets' common part: the backend's transcription settings, the sockets' address and
// opening with the first-message wait, and the receive loop of both sockets, which hands each
// message to its socket's owner: the microphone's socket or the system-audio side.
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionResponse.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/WebSocketError.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

runtime::Duration recorderSeconds(double seconds)
{
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(seconds));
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

std::string LiveTranscriptionViewModel::openingSocketURL(AudioSource source, const std::string& sourceName, bool reconnecting)
{
    if (!transcriptionSettings)
        throw WebSocketError(WebSocketError::Kind::invalidSettings);
    auto& meetingId = source == AudioSource::microphone ? microphoneMeetingId : systemAudioMeetingId;
    if (!meetingId.get())
        meetingId.set(newUUIDText());
    if (!sessionId)
        sessionId = newUUIDText();
    return liveSocketURL(meetingId.get(), sourceName, reconnecting);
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
                     const auto text = LiveSocketMessages::frameText(*first);
                     if (source == AudioSource::microphone) {
                         if (text)
                             self->microphoneSocket_->processTranscriptionMessage(*text);
                         confirm->yield(true);
                         if (self->microphoneWebSocketTask() == socket)
                             self->tasks_.spawn("microphone receive", receiveLoop(weak, socket, AudioSource::microphone));
                         co_return;
                     }
                     if (text)
                         self->systemAudio_->processSystemAudioTranscriptionMessage(*text);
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
            self->microphoneSocket_->handleMicrophoneMessage(socket, *message);
        else
            self->systemAudio_->handleSystemAudioMessage(socket, *message);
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

} // namespace nuvlo::meeting
