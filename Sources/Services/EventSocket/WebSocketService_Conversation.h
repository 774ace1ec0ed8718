// The conversation side of the event socket: conversation messages become conversationEvents.
#pragma once

#include <boost/json/object.hpp>

namespace nuvlo {

class WebSocketService;

class WebSocketService_Conversation {
public:
    explicit WebSocketService_Conversation(WebSocketService& parent);

    // Tokens are published at once; the other conversation types after the current handling.
    void handleWebSocketMessage(const boost::json::object& message);

private:
    void publishLater(const boost::json::object& message);

    WebSocketService& parent_;
};

} // namespace nuvlo
