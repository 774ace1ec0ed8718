#include "Services/EventSocket/WebSocketService_ConnectionSecret.h"

#include "Platform/JSON/JSONWriter.h"
#include "Services/Connections/ConnectionTokenEntryCoordinator.h"
#include "Services/EventSocket/SocketMessage.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using Connected = ConnectionTokenConnector::Connected;
using Failed = ConnectionTokenConnector::Failed;

void addOutcome(boost::json::object& reply, const ConnectionTokenConnector::Outcome& outcome)
{
    if (const auto* connected = std::get_if<Connected>(&outcome)) {
        reply["status"] = "connected";
        reply["connection_id"] = connected->connectionId;
        reply["tool_count"] = connected->toolCount;
        reply["friendly_name"] = connected->friendlyName;
        if (connected->description)
            reply["description"] = *connected->description;
        return;
    }
    reply["status"] = "failed";
    reply["message"] = std::get<Failed>(outcome).message;
}

} // namespace

std::optional<std::string> WebSocketService_ConnectionSecret::resultMessage(
    const std::string& requestId, const std::optional<ConnectionTokenConnector::Outcome>& outcome,
    const std::optional<std::string>& lastFailureMessage)
{
    boost::json::object reply{{"type", "connection_secret_result"}, {"request_id", requestId}};
    if (outcome) {
        addOutcome(reply, *outcome);
    } else if (lastFailureMessage) {
        reply["status"] = "failed";
        reply["message"] = *lastFailureMessage;
    } else {
        reply["status"] = "canceled";
    }
    try {
        return json::write(reply);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void WebSocketService_ConnectionSecret::handleRequest(const boost::json::object& message, Send send)
{
    if (auto request = ConnectionSecretRequest::parse(message)) {
        ConnectionTokenEntryCoordinator::shared().remember(std::move(*request), std::move(send));
        return;
    }
    DevLogger::shared().error("🔐 Ignored a malformed connection_secret_request", WebSocketService::logContext);
    const auto requestId = SocketMessage::nonEmptyString(message, "request_id");
    if (!requestId)
        return;
    if (auto reply = resultMessage(*requestId, Failed{std::string(malformedRequestMessage)}, std::nullopt))
        send(std::move(*reply));
}

void WebSocketService_ConnectionSecret::handleCancel(const boost::json::object& message)
{
    if (const auto requestId = SocketMessage::string(message, "request_id"))
        ConnectionTokenEntryCoordinator::shared().entries.erase(*requestId);
}

} // namespace nuvlo
