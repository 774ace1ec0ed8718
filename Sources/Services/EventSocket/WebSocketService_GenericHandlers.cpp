#include "Services/EventSocket/WebSocketService_GenericHandlers.h"

#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

boost::asio::awaitable<void> disconnect(std::weak_ptr<WebSocketService> weak)
{
    if (auto service = weak.lock())
        service->handleDisconnect();
    co_return;
}

} // namespace

net::NetworkFailure WebSocketService_GenericHandlers::failureKind(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const net::NetworkError& e) {
        return e.kind();
    } catch (...) {
        return net::NetworkFailure::other;
    }
}

int WebSocketService_GenericHandlers::closeCode(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const net::NetworkError& e) {
        return e.closeCode();
    } catch (...) {
        return 0;
    }
}

void WebSocketService_GenericHandlers::handleWebSocketMessage(const boost::json::object& message)
{
    DevLogger::shared().info("📥 WEBSOCKET MESSAGE RECEIVED: " + LogRedactor::body(json::write(message)),
                             WebSocketService::logContext);
    const auto* status = message.if_contains("status");
    if (!status || !status->is_string())
        return;
    std::string line = "📊 Action response: " + std::string(status->get_string());
    if (const auto* text = message.if_contains("message"); text && text->is_string())
        line += " - " + std::string(text->get_string());
    debugPrint(LogRedactor::text(line));
}

void WebSocketService_GenericHandlers::handleWebSocketError(const std::exception_ptr& error, WebSocketService& parent)
{
    auto& log = DevLogger::shared();
    switch (failureKind(error)) {
    case net::NetworkFailure::cancelled:
        log.info("WebSocket received cancellation error - normal during disconnect/reconnect",
                 WebSocketService::logContext);
        return;
    case net::NetworkFailure::closedNormally:
        log.info("WebSocket closed normally", WebSocketService::logContext);
        parent.isConnected.set(false);
        // The closed task never delivers again: keeping it would leave the service closed for good.
        if (!parent.isBackendShuttingDown())
            parent.spawn("disconnect after close", disconnect(parent.weak_from_this()));
        return;
    default:
        log.warning("WebSocket error requires reconnect: " + runtime::describeFailure(error, "unknown error"), WebSocketService::logContext);
        parent.spawn("disconnect after error", disconnect(parent.weak_from_this()));
        return;
    }
}

} // namespace nuvlo
