#include "Services/EventSocket/WebSocketService.h"

#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "Platform/Network/NetworkError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Auth/AuthService.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"
#include "Services/EventSocket/WebSocketService_Conversation.h"
#include "Services/EventSocket/WebSocketService_GenericHandlers.h"
#include "Services/EventSocket/WebSocketService_ProviderKeys.h"
#include "Services/EventSocket/WebSocketService_Transcription.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

std::string_view errorName(WebSocketService::WebSocketError error)
{
    switch (error) {
    case WebSocketService::WebSocketError::notConnected:
        return "notConnected";
    case WebSocketService::WebSocketError::initializationTimeout:
        return "initializationTimeout";
    case WebSocketService::WebSocketError::connectionTimeout:
        return "connectionTimeout";
    case WebSocketService::WebSocketError::invalidState:
        return "invalidState";
    }
    return "unknown";
}

boost::asio::awaitable<void> closeNormally(std::shared_ptr<net::WebSocketTask> task)
{
    try {
        co_await task->close(1000);
    } catch (const std::exception&) {
        // The connection is going anyway.
    }
}

// A reply to the backend's key and secret requests; only a failure is logged.
boost::asio::awaitable<void> sendReply(std::shared_ptr<net::WebSocketTask> task, std::string text)
{
    try {
        co_await task->sendText(std::move(text));
    } catch (const std::exception& e) {
        DevLogger::shared().error(std::string("🔑 Could not send a provider-key reply: ") + e.what(),
                                  WebSocketService::logContext);
    }
}

} // namespace

WebSocketService::Failure::Failure(WebSocketError error)
    : std::runtime_error("WebSocketError." + std::string(errorName(error)))
    , error_(error)
{
}

WebSocketService::WebSocketService(APIClient& client, AccountSession accountSession)
    : isBackendShuttingDown([] { return APIClient::isBackendShuttingDown(); })
    , client_(client)
    , accountSession_(std::move(accountSession))
{
}

WebSocketService::~WebSocketService()
{
    tasks_.close();
    if (webSocket_ && runtime::Runtime::isInstalled())
        boost::asio::co_spawn(runtime::Runtime::current().networkExecutor(), closeNormally(std::move(webSocket_)),
                              boost::asio::detached);
}

WebSocketService& WebSocketService::shared()
{
    static const auto* const service = new std::shared_ptr<WebSocketService>(
        std::make_shared<WebSocketService>(APIClient::shared(), &AuthService::shared));
    return **service;
}

WebSocketService_Transcription& WebSocketService::transcription()
{
    if (!transcription_)
        transcription_ = std::make_unique<WebSocketService_Transcription>(*this);
    return *transcription_;
}

WebSocketService_Conversation& WebSocketService::conversation()
{
    if (!conversation_)
        conversation_ = std::make_unique<WebSocketService_Conversation>(*this);
    return *conversation_;
}

WebSocketService_AgentTask& WebSocketService::agentTask()
{
    if (!agentTask_)
        agentTask_ = std::make_unique<WebSocketService_AgentTask>(*this);
    return *agentTask_;
}

WebSocketService_ProviderKeys& WebSocketService::providerKeys()
{
    if (!providerKeys_)
        providerKeys_ = std::make_unique<WebSocketService_ProviderKeys>();
    return *providerKeys_;
}

void WebSocketService::spawn(std::string name, boost::asio::awaitable<void> task)
{
    tasks_.spawn(std::move(name), std::move(task));
}

runtime::Duration WebSocketService::reconnectDelay(std::int64_t attempt)
{
    const auto exponent = std::clamp<std::int64_t>(attempt, 0, 5);
    return std::chrono::seconds(std::min<std::int64_t>(std::int64_t(1) << exponent, 30));
}

void WebSocketService::connect()
{
    if (webSocket_ || isReconnecting_) {
        debugPrint("WebSocket connect called but connection exists or is reconnecting");
        return;
    }
    const auto port = client_.currentPort();
    if (port <= 0 || port > 65535) {
        debugPrint("Failed to create WebSocket URL");
        return;
    }
    const std::string url = "ws://localhost:" + std::to_string(port) + "/ws";
    debugPrint("\n🔌 Creating new WebSocket connection to " + url);
    // The client's own rule: the host token only towards the backend at its trusted port.
    auto options = client_.authorizedWebSocketOptions(url);
    webSocket_ = net::WebSocketTask::create(url, std::move(options));
    tasks_.spawn("connection", runConnection(weak_from_this(), webSocket_));
    startPingTimer();
}

boost::asio::awaitable<void> WebSocketService::runConnection(std::weak_ptr<WebSocketService> weak, Task task)
{
    try {
        co_await task->connect();
    } catch (const std::exception&) {
        if (auto self = weak.lock())
            self->didFail(task, std::current_exception());
        co_return;
    }
    if (auto self = weak.lock())
        self->didOpen(task);
    while (true) {
        std::optional<net::WebSocketMessage> frame;
        std::exception_ptr failure;
        try {
            frame = co_await task->receive();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        auto self = weak.lock();
        if (!self)
            co_return;
        if (failure) {
            // A failed task never delivers again: the loop ends here, and a new connection gets its own.
            self->didFail(task, failure);
            co_return;
        }
        // A handler's failure ends neither the loop nor the connection: the backend's next
        // message is read all the same.
        try {
            self->handleFrame(*frame);
        } catch (const std::exception& e) {
            DevLogger::shared().error("[WebSocket] ERROR: Failed to handle WebSocket message: " + LogRedactor::text(e.what()),
                                      logContext);
        }
    }
}

void WebSocketService::didOpen(const Task& task)
{
    if (task != webSocket_)
        return;
    debugPrint("Main WebSocket connected successfully");
    reconnectAttempt_ = 0;
    isReconnecting_ = false;
    isConnected.set(true);
    eventSubject.send(WebSocketEvent::connectionStateChanged(true));
}

void WebSocketService::didFail(const Task& task, const std::exception_ptr& error)
{
    const auto kind = WebSocketService_GenericHandlers::failureKind(error);
    const bool current = task == webSocket_;
    if (current && (kind == net::NetworkFailure::closedNormally || kind == net::NetworkFailure::closed))
        didClose(WebSocketService_GenericHandlers::closeCode(error));
    if (!current && kind != net::NetworkFailure::cancelled)
        return;  // an earlier connection's end says nothing about the current one
    WebSocketService_GenericHandlers::handleWebSocketError(error, *this);
}

void WebSocketService::didClose(int code)
{
    debugPrint("Main WebSocket closed with code: " + std::to_string(code));
    isConnected.set(false);
    eventSubject.send(WebSocketEvent::connectionStateChanged(false));
    if (onClose)
        onClose();
    // A normal close is handled by the error handler that follows, once.
    if (code != 1000 && code != 1001)
        handleDisconnect();
}

void WebSocketService::startPingTimer()
{
    stopPingTimer();
    pingTimer_ = tasks_.spawn("ping", pingLoop(weak_from_this()));
}

void WebSocketService::stopPingTimer()
{
    if (pingTimer_)
        tasks_.cancel(*pingTimer_);
    pingTimer_.reset();
}

boost::asio::awaitable<void> WebSocketService::pingLoop(std::weak_ptr<WebSocketService> weak)
{
    while (co_await runtime::sleepFor(pingInterval)) {
        auto self = weak.lock();
        if (!self)
            co_return;
        auto ping = self->sendPing();
        self.reset();
        try {
            co_await std::move(ping);
        } catch (const std::exception&) {
            // sendPing has handled it.
        }
    }
}

boost::asio::awaitable<void> WebSocketService::sendPing()
{
    auto task = webSocket_;
    if (!task)
        throw Failure(WebSocketError::notConnected);
    auto weak = weak_from_this();
    try {
        co_await task->ping();
    } catch (const std::exception& e) {
        debugPrint("WebSocket ping failed: " + std::string(e.what()));
        if (auto self = weak.lock())
            self->spawn("disconnect after ping", [](std::weak_ptr<WebSocketService> weak) -> boost::asio::awaitable<void> {
                if (auto self = weak.lock())
                    self->handleDisconnect();
                co_return;
            }(weak));
        throw;
    }
}

void WebSocketService::handleDisconnect()
{
    debugPrint(fmt::format("Handling disconnect - Current state: connected={}, reconnecting={}", isConnected.get(),
                           isReconnecting_));
    if (!isConnected.get() && !webSocket_) {
        debugPrint("Already disconnected, no need to handle disconnect");
        isConnected.set(false);
        stopPingTimer();
        return;
    }
    isConnected.set(false);
    stopPingTimer();
    if (auto task = std::exchange(webSocket_, nullptr))
        task->cancel();
    if (!reconnectTask_)
        scheduleReconnect();
}

void WebSocketService::scheduleReconnect()
{
    isReconnecting_ = true;
    eventSubject.send(WebSocketEvent::connectionStateChanged(false));
    const auto delay = reconnectDelay(reconnectAttempt_);
    ++reconnectAttempt_;
    reconnectTask_ = tasks_.spawn("reconnect", reconnectAfterDelay(weak_from_this(), delay));
}

boost::asio::awaitable<void> WebSocketService::reconnectAfterDelay(std::weak_ptr<WebSocketService> weak,
                                                                   runtime::Duration delay)
{
    const bool elapsed = co_await runtime::sleepFor(delay);
    auto self = weak.lock();
    if (!self)
        co_return;
    self->reconnectTask_.reset();
    self->isReconnecting_ = false;
    if (!elapsed) {
        debugPrint("Reconnection attempt canceled or failed: CancellationError");
        co_return;
    }
    debugPrint(fmt::format("Attempting reconnection after {}s delay...",
                           std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
    self->connect();
}

void WebSocketService::sendMessage(std::string text, bool /*forMeeting*/)
{
    if (!isConnected.get() || !webSocket_) {
        debugPrint("Cannot send message: WebSocket not connected");
        return;
    }
    tasks_.spawn("send", sendText(webSocket_, std::move(text), "Failed to send message: "));
}

void WebSocketService::sendOnOpenSocket(std::string text)
{
    if (!webSocket_)
        return;
    tasks_.spawn("send", sendReply(webSocket_, std::move(text)));
}

boost::asio::awaitable<void> WebSocketService::sendText(Task task, std::string text, std::string failurePrefix)
{
    try {
        co_await task->sendText(std::move(text));
    } catch (const std::exception& e) {
        debugPrint(failurePrefix + e.what());
    }
}

} // namespace nuvlo
