#include "Services/EventSocket/WebSocketService_Conversation.h"

#include "Services/EventSocket/WebSocketService.h"

namespace nuvlo {

namespace {

using Kind = WebSocketEvent::Kind;

boost::asio::awaitable<void> publishConversationEvent(std::weak_ptr<WebSocketService> weak, boost::json::object message)
{
    if (auto service = weak.lock())
        service->eventSubject.send(WebSocketEvent::withMessage(Kind::conversationEvent, std::move(message)));
    co_return;
}

} // namespace

WebSocketService_Conversation::WebSocketService_Conversation(WebSocketService& parent)
    : parent_(parent)
{
}

void WebSocketService_Conversation::handleWebSocketMessage(const boost::json::object& message)
{
    const auto* eventType = message.if_contains("event_type");
    if (!eventType || !eventType->is_string())
        return;
    const auto& type = eventType->get_string();
    if (type == "conversation_token")
        parent_.eventSubject.send(WebSocketEvent::withMessage(Kind::conversationEvent, message));
    else if (type == "history_chat_event" || type == "conversation_message" || type == "conversation_error"
             || type == "conversation_toggled")
        publishLater(message);
}

void WebSocketService_Conversation::publishLater(const boost::json::object& message)
{
    parent_.spawn("publish conversation event", publishConversationEvent(parent_.weak_from_this(), message));
}

} // namespace nuvlo
