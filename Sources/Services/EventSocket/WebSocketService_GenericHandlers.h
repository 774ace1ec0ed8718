// The end of the socket's routing: what no route took is logged, and every receive failure
// decides whether the connection is rebuilt.
#pragma once

#include <exception>

#include <boost/json/object.hpp>

#include "Platform/Network/NetworkError.h"

namespace nuvlo {

class WebSocketService;

class WebSocketService_GenericHandlers {
public:
    // Logs the message (redacted) and prints its "status" and "message" when it has them.
    static void handleWebSocketMessage(const boost::json::object& message);
    // Cancellation: logged only. A normal close: disconnected, and reconnected on the usual
    // back-off unless the backend is shutting down. Anything else: reconnect.
    static void handleWebSocketError(const std::exception_ptr& error, WebSocketService& parent);

    // The failure's kind; `other` for anything that is not a network error.
    static net::NetworkFailure failureKind(const std::exception_ptr& error);
    static int closeCode(const std::exception_ptr& error);
};

} // namespace nuvlo
