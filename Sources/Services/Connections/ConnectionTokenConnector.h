// Connects a tool server that takes a bearer token: registers it with the backend, keeps the token
// in the vault, has the backend fetch the server's tools with it and undoes the registration when
// any step after it fails. The token goes only to the vault, and failure texts mask it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "Models/MCPConnection.h"

namespace nuvlo {

class APIClient;
class MCPTokenStore;

struct ConnectionTokenConnector {
    struct Connected {
        std::string connectionId;
        std::int64_t toolCount = 0;
        std::string friendlyName;
        std::optional<std::string> description;
        bool operator==(const Connected&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    using Outcome = std::variant<Connected, Failed>;

    // The steps, replaceable for tests. Each may throw, except deleteToken.
    struct Operations {
        std::function<boost::asio::awaitable<MCPConnection>(std::string serverUrl, std::string friendlyName,
                                                            std::optional<std::string> description)>
            registerConnection;
        std::function<void(const std::string& connectionId, const std::string& token)> storeToken;
        std::function<boost::asio::awaitable<MCPConnection>(std::string connectionId)> verify;
        std::function<boost::asio::awaitable<void>(std::string connectionId)> removeConnection;
        std::function<void(const std::string& connectionId)> deleteToken;

        // Through `client` and `tokens`, which must outlive the operations.
        static Operations over(APIClient& client, MCPTokenStore& tokens);
        // Over `client` (the process's when none) and the process's token store.
        static Operations live(APIClient* client);
    };

    Operations operations;

    // Never fails.
    boost::asio::awaitable<Outcome> connect(std::string serverUrl, std::string friendlyName,
                                            std::optional<std::string> description, std::string token) const;

    // Without white space around it and without a leading "Bearer " (any case); empty when what
    // remains could not go out in a header.
    static std::string cleanedToken(const std::string& token);
    // `text` with the token and its 24-, 16-, 12- and 8-character prefixes (those shorter than the
    // token; characters are Unicode scalar values) replaced by "[token]".
    static std::string masked(std::string text, const std::string& token);
};

} // namespace nuvlo
