// The backend's requests that the user enter a tool server's secret: a valid one is handed to the
// token-entry coordinator with a way to answer, a malformed one refused at once, and a withdrawn
// one forgotten. The answer itself is built here for the connections side. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "Services/Connections/ConnectionTokenConnector.h"

namespace nuvlo {

struct WebSocketService_ConnectionSecret {
    static constexpr std::string_view malformedRequestMessage =
        "The Nuvlo app rejected the connection request as malformed.";

    // The "connection_secret_result" text: connected, failed with the outcome's or the last failure's
    // message, or canceled; none when it cannot be serialised.
    static std::optional<std::string> resultMessage(const std::string& requestId,
                                                    const std::optional<ConnectionTokenConnector::Outcome>& outcome,
                                                    const std::optional<std::string>& lastFailureMessage);
    // Takes one reply text for the backend.
    using Send = std::function<void(std::string)>;

    // `send` answers a malformed request at once, or later, from the coordinator, a valid one.
    static void handleRequest(const boost::json::object& message, Send send);
    static void handleCancel(const boost::json::object& message);
};

} // namespace nuvlo
