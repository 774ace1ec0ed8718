#include "Services/EventSocket/WebSocketService_Transcription.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "Platform/JSON/JSONWriter.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/Logging/DebugPrint.h"

namespace nuvlo {

namespace {

using Kind = WebSocketEvent::Kind;
using Failure = WebSocketService::Failure;
using WebSocketError = WebSocketService::WebSocketError;

constexpr auto chunkLifetime = std::chrono::seconds(300);

std::string newChunkId()
{
    static thread_local boost::uuids::random_generator generate;
    return boost::algorithm::to_upper_copy(boost::uuids::to_string(generate()));
}

const boost::json::value* member(const boost::json::object& message, std::string_view key)
{
    return message.if_contains(key);
}

const boost::json::string* stringMember(const boost::json::object& message, std::string_view key)
{
    const auto* value = member(message, key);
    return value ? value->if_string() : nullptr;
}

runtime::WallTime wallNow() { return runtime::Runtime::current().clock().wallNow(); }

boost::asio::awaitable<void> publishFromTask(std::weak_ptr<WebSocketService> weak, WebSocketEvent event)
{
    if (auto service = weak.lock())
        service->eventSubject.send(event);
    co_return;
}

// The context frame goes out first; what becomes of it is not waited for.
boost::asio::awaitable<void> sendIgnoringOutcome(std::shared_ptr<net::WebSocketTask> task, std::string text)
{
    try {
        co_await task->sendText(std::move(text));
    } catch (const std::exception&) {
    }
}

boost::asio::awaitable<void> sendRecording(std::weak_ptr<WebSocketService> weak, std::shared_ptr<net::WebSocketTask> task,
                                           std::string audio)
{
    try {
        co_await task->sendBinary(std::move(audio));
    } catch (const std::exception& e) {
        if (auto service = weak.lock())
            service->spawn("publish", publishFromTask(weak, WebSocketEvent::transcriptionFailed(e.what())));
    }
}

} // namespace

struct WebSocketService_Transcription::UnloadAction {
    std::string notConnectedLine;
    std::string announcement;
    std::string successLine;
    std::string failurePrefix;
};

WebSocketService_Transcription::WebSocketService_Transcription(WebSocketService& parent)
    : parent_(parent)
{
}

void WebSocketService_Transcription::publishLater(WebSocketEvent event)
{
    parent_.spawn("publish", publishFromTask(parent_.weak_from_this(), std::move(event)));
}

boost::asio::awaitable<void> WebSocketService_Transcription::initializeTranscription()
{
    auto task = parent_.webSocket();
    if (!parent_.isConnected.get() || !task) {
        debugPrint("Cannot initialize transcription: WebSocket not connected");
        parent_.eventSubject.send(WebSocketEvent::transcriptionFailed(std::string(notConnectedText)));
        throw Failure(WebSocketError::notConnected);
    }
    debugPrint("\n🎯 Sending transcription initialization request");
    try {
        co_await task->sendText("init_transcription");
    } catch (const std::exception& e) {
        debugPrint("❌ Failed to send transcription initialization: " + std::string(e.what()));
        throw;
    }
    debugPrint("✅ Successfully sent transcription initialization request");
}

boost::asio::awaitable<void> WebSocketService_Transcription::scheduleModelUnload(int delaySeconds)
{
    UnloadAction action{"Cannot schedule model unload: WebSocket not connected",
                        "\n⏲️ Scheduling model unload after " + std::to_string(delaySeconds) + " seconds",
                        "✅ Successfully sent model unload action", "❌ Failed to send model unload action: "};
    boost::json::object message;
    message["agent_task_action"] = "schedule_model_unload";
    message["delay_seconds"] = delaySeconds;
    co_await sendUnloadAction(action, std::move(message));
}

boost::asio::awaitable<void> WebSocketService_Transcription::cancelModelUnload()
{
    UnloadAction action{"Cannot cancel model unload: WebSocket not connected", "\n🚫 Canceling scheduled model unload",
                        "✅ Successfully sent cancel unload action", "❌ Failed to send cancel unload action: "};
    boost::json::object message;
    message["agent_task_action"] = "cancel_model_unload";
    co_await sendUnloadAction(action, std::move(message));
}

boost::asio::awaitable<void> WebSocketService_Transcription::sendUnloadAction(const UnloadAction& action,
                                                                              boost::json::object message)
{
    if (!parent_.isConnected.get()) {
        debugPrint(action.notConnectedLine);
        throw Failure(WebSocketError::notConnected);
    }
    debugPrint(action.announcement);
    std::string text;
    try {
        text = json::write(message);
    } catch (const std::exception&) {
        debugPrint("❌ Failed to create JSON model unload action");
        throw Failure(WebSocketError::invalidState);
    }
    auto task = parent_.webSocket();
    if (!task)
        throw Failure(WebSocketError::notConnected);
    const std::string successLine = action.successLine;
    const std::string failurePrefix = action.failurePrefix;
    try {
        co_await task->sendText(std::move(text));
    } catch (const std::exception& e) {
        debugPrint(failurePrefix + e.what());
        throw;
    }
    debugPrint(successLine);
}

void WebSocketService_Transcription::sendAudioDataWithContext(std::string audio, std::optional<std::string> appName,
                                                              std::optional<std::string> windowTitle,
                                                              std::optional<std::string> taskCategory,
                                                              std::optional<std::string> flowContext, bool /*forMeeting*/,
                                                              std::optional<boost::json::object> clarificationContext)
{
    auto task = parent_.webSocket();
    if (!task || !parent_.isConnected.get()) {
        parent_.eventSubject.send(WebSocketEvent::transcriptionFailed(std::string(notConnectedText)));
        return;
    }
    const auto chunkId = newChunkId();
    boost::json::object context{{"type", "context_info"},
                                {"app_name", appName.value_or("")},
                                {"window_title", windowTitle.value_or("")},
                                {"task_category", taskCategory.value_or("")},
                                {"chunk_id", chunkId}};
    if (flowContext)
        context["flowContext"] = *flowContext;
    if (clarificationContext)
        context["clarification_context"] = std::move(*clarificationContext);
    setAudioChunkInfo(chunkId, std::string(localMicrophoneSource), std::move(appName));
    std::optional<std::string> contextText;
    try {
        contextText = json::write(context);
    } catch (const std::exception&) {
        // The recording still goes: the backend can transcribe it without its context.
    }
    if (contextText)
        parent_.spawn("send context", sendIgnoringOutcome(task, std::move(*contextText)));
    parent_.spawn("send recording", sendRecording(parent_.weak_from_this(), task, std::move(audio)));
}

void WebSocketService_Transcription::setAudioChunkInfo(const std::string& chunkId, std::string source,
                                                       std::optional<std::string> applicationName)
{
    parent_.audioChunks[chunkId] = std::move(source);
    parent_.audioChunkApplications[chunkId] = std::move(applicationName);
    parent_.audioChunkTimestamps[chunkId] = wallNow();
    cleanupOldChunks();
}

void WebSocketService_Transcription::cleanupOldChunks()
{
    const auto cutoff = wallNow() - chunkLifetime;
    for (auto it = parent_.audioChunkTimestamps.begin(); it != parent_.audioChunkTimestamps.end();) {
        if (it->second < cutoff) {
            parent_.audioChunks.erase(it->first);
            parent_.audioChunkApplications.erase(it->first);
            it = parent_.audioChunkTimestamps.erase(it);
        } else {
            ++it;
        }
    }
}

void WebSocketService_Transcription::handleWebSocketMessage(const boost::json::object& message)
{
    const auto* event = stringMember(message, "event");
    if (!event)
        return;
    if (*event == "transcription_started") {
        parent_.eventSubject.send(WebSocketEvent::bare(Kind::transcriptionStarted));
    } else if (*event == "transcription_progress") {
        const auto* data = member(message, "data");
        parent_.eventSubject.send(WebSocketEvent::withMessage(
            Kind::transcriptionProgress, data && data->is_object() ? data->get_object() : message));
    } else if (*event == "transcription_completed") {
        handleTranscriptionCompleted(message);
    } else if (*event == "transcription_failed") {
        handleTranscriptionFailedEvent(message);
    } else if (*event == "transcription_model_ready") {
        publishLater(WebSocketEvent::bare(Kind::modelReady));
    } else if (*event == "flow_context_transcription_completed") {
        handleFlowContextTranscriptionCompleted(message);
    }
}

void WebSocketService_Transcription::handleTranscriptionCompleted(const boost::json::object& json)
{
    if (json.empty())
        return;
    if (stringMember(json, "flowContext")) {
        parent_.eventSubject.send(WebSocketEvent::withMessage(Kind::flowContextTranscriptionCompleted, json));
        return;
    }
    const auto* data = stringMember(json, "data");
    if (!data)
        return;
    std::string text(*data);
    parent_.transcribedText.set(text);
    if (const auto* chunkId = stringMember(json, "chunk_id")) {
        const std::string id(*chunkId);
        if (parent_.audioChunks.erase(id)) {
            parent_.audioChunkApplications.erase(id);
            parent_.audioChunkTimestamps.erase(id);
        }
    }
    parent_.eventSubject.send(WebSocketEvent::transcriptionCompleted(std::move(text)));
}

void WebSocketService_Transcription::handleTranscriptionFailedEvent(const boost::json::object& json)
{
    if (const auto* data = stringMember(json, "data"))
        publishLater(WebSocketEvent::transcriptionFailed(std::string(*data)));
}

void WebSocketService_Transcription::handleFlowContextTranscriptionCompleted(const boost::json::object& json)
{
    if (const auto* data = member(json, "data"); data && data->is_object())
        publishLater(WebSocketEvent::withMessage(Kind::flowContextTranscriptionCompleted, data->get_object()));
}

} // namespace nuvlo
