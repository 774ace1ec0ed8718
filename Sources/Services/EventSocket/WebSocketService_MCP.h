// The tool-connection tokens kept in the keychain vault, which the backend asks for, hands over and
// has forgotten over the socket, and the web pages it asks the application to open. Token values
// travel only in the replies, never in a log line. Main thread only.
#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo {

class WebSocketService;

struct WebSocketService_MCP {
    static constexpr std::size_t maxExternalURLCharacters = 4096;

    // Replies through `parent`: first a notice when reading may wait for the user's keychain
    // permission, then the tokens.
    static void handleTokenRequest(const boost::json::object& message, WebSocketService& parent);
    static void handleTokenStore(const boost::json::object& message);
    static void handleTokenDelete(const boost::json::object& message);

    // The "url" to open: an https address with a host and no user information, at most 4,096
    // characters and without white space; none otherwise.
    static std::optional<std::string> externalURLToOpen(const boost::json::object& message);
    static void handleOpenExternalURL(const boost::json::object& message);

private:
    static void sendTokenUserActionWaiting(WebSocketService& parent, const std::string& connectionId,
                                           const std::string& correlation);
};

} // namespace nuvlo
