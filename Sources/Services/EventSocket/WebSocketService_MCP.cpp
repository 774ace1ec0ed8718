#include "Services/EventSocket/WebSocketService_MCP.h"

#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Services/EventSocket/SocketMessage.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/LinkPolicy.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr auto mcpLogContext = WebSocketService::logContext;

std::string_view flag(bool value) { return value ? "true" : "false"; }

boost::json::value tokenOrNull(const std::optional<std::string>& token)
{
    return token ? boost::json::value(*token) : boost::json::value(nullptr);
}

} // namespace

void WebSocketService_MCP::handleTokenRequest(const boost::json::object& message, WebSocketService& parent)
{
    const auto connectionId = SocketMessage::string(message, "connection_id");
    const auto correlation = SocketMessage::string(message, "correlation_id");
    if (!connectionId || !correlation)
        return;
    const auto* include = message.if_contains("include_refresh_token");
    const bool includeRefresh = include && include->is_bool() && include->get_bool();
    auto& log = DevLogger::shared();
    log.info("🔌 Received mcp_token_request for connection " + *connectionId + " correlation " + *correlation
                 + " (refresh requested: " + std::string(flag(includeRefresh)) + ")",
             mcpLogContext);

    auto& store = MCPTokenStore::shared();
    const bool cached = store.hasCachedAccessToken(*connectionId)
                        && (!includeRefresh || store.hasCachedRefreshToken(*connectionId));
    if (!cached)
        sendTokenUserActionWaiting(parent, *connectionId, *correlation);

    const auto accessToken = store.entry(*connectionId).value_or(CredentialVault::ConnectionEntry{}).access;
    std::optional<std::string> refreshToken;
    if (includeRefresh)
        refreshToken = store.entry(*connectionId).value_or(CredentialVault::ConnectionEntry{}).refresh;

    boost::json::object response{{"type", "mcp_token_response"},
                                 {"correlation_id", *correlation},
                                 {"connection_id", *connectionId},
                                 {"access_token", tokenOrNull(accessToken)}};
    if (includeRefresh)
        response["refresh_token"] = tokenOrNull(refreshToken);
    std::string text;
    try {
        text = json::write(response);
    } catch (const std::exception&) {
        log.error("🔌 Failed to serialize mcp_token_response for " + *connectionId, mcpLogContext);
        return;
    }
    parent.sendMessage(std::move(text));
    log.info("🔌 Sent mcp_token_response for connection " + *connectionId + " correlation " + *correlation
                 + " (access present: " + std::string(flag(accessToken.has_value())) + ", refresh requested: "
                 + std::string(flag(includeRefresh)) + ", refresh present: "
                 + std::string(flag(refreshToken.has_value())) + ")",
             mcpLogContext);
}

void WebSocketService_MCP::sendTokenUserActionWaiting(WebSocketService& parent, const std::string& connectionId,
                                                      const std::string& correlation)
{
    const boost::json::object notice{{"type", "mcp_token_user_action_waiting"},
                                     {"correlation_id", correlation},
                                     {"connection_id", connectionId},
                                     {"message", "Keychain access required"}};
    std::string text;
    try {
        text = json::write(notice);
    } catch (const std::exception&) {
        DevLogger::shared().error("🔌 Failed to serialize mcp_token_user_action_waiting for " + connectionId, mcpLogContext);
        return;
    }
    parent.sendMessage(std::move(text));
    DevLogger::shared().info(
        "🔌 Sent mcp_token_user_action_waiting for connection " + connectionId + " correlation " + correlation, mcpLogContext);
}

void WebSocketService_MCP::handleTokenStore(const boost::json::object& message)
{
    const auto connectionId = SocketMessage::string(message, "connection_id");
    const auto accessToken = SocketMessage::string(message, "access_token");
    if (!connectionId || !accessToken)
        return;
    try {
        MCPTokenStore::shared().store(*connectionId, *accessToken, SocketMessage::string(message, "refresh_token"), true);
    } catch (const std::exception& error) {
        DevLogger::shared().error("🔌 Failed to store MCP token for " + *connectionId + ": " + error.what(), mcpLogContext);
    }
}

void WebSocketService_MCP::handleTokenDelete(const boost::json::object& message)
{
    if (const auto connectionId = SocketMessage::string(message, "connection_id"))
        MCPTokenStore::shared().delete_(*connectionId);
}

std::optional<std::string> WebSocketService_MCP::externalURLToOpen(const boost::json::object& message)
{
    auto text = SocketMessage::string(message, "url");
    if (!text || characterCount(*text) > maxExternalURLCharacters || containsWhiteSpace(*text))
        return std::nullopt;
    if (!LinkPolicy::allows(LinkPolicy::Rule::secureWeb, *text))
        return std::nullopt;
    return text;
}

void WebSocketService_MCP::handleOpenExternalURL(const boost::json::object& message)
{
    if (auto url = externalURLToOpen(message))
        platform::environment().workspace->openURL(*url);
}

} // namespace nuvlo
