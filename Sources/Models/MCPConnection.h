// One connection to a tool server as every connection resource returns it; identified by `id`.
// Timestamps stay the backend's text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/LocalServerDetails.h"
#include "Models/MCPConnectionTool.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct MCPConnection {
    std::string id;
    std::string friendlyName;
    std::optional<std::string> description;
    std::string serverUrl;
    bool enabled = false;
    std::string registeredAt;
    std::optional<std::string> lastToolRefreshAt;
    std::optional<std::string> lastConnectionCheckAt;
    std::optional<std::string> lastSuccessfulUseAt;
    std::optional<std::string> lastConnectionStatus;
    std::optional<std::string> lastConnectionStatusMessage;
    std::optional<std::string> serverName;
    std::optional<std::string> serverInstructions;
    // "oauth", "slack" or "github_device" name a sign-in exchange; anything else, or none, a pasted token.
    std::optional<std::string> authKind;
    std::vector<MCPConnectionTool> tools;
    // Present for a local tool server run by a companion process.
    std::optional<LocalServerDetails> localServer;
    std::optional<std::string> serverIconDataUrl;
    std::optional<std::string> customIconDataUrl;

    static constexpr auto fields()
    {
        using T = MCPConnection;
        return json::fields(
            json::required("id", &T::id), json::required("friendly_name", &T::friendlyName),
            json::optional("description", &T::description), json::required("server_url", &T::serverUrl),
            json::required("enabled", &T::enabled), json::required("registered_at", &T::registeredAt),
            json::optional("last_tool_refresh_at", &T::lastToolRefreshAt),
            json::optional("last_connection_check_at", &T::lastConnectionCheckAt),
            json::optional("last_successful_use_at", &T::lastSuccessfulUseAt),
            json::optional("last_connection_status", &T::lastConnectionStatus),
            json::optional("last_connection_status_message", &T::lastConnectionStatusMessage),
            json::optional("server_name", &T::serverName), json::optional("server_instructions", &T::serverInstructions),
            json::optional("auth_kind", &T::authKind), json::required("tools", &T::tools),
            json::optional("local_server", &T::localServer),
            json::optional("server_icon_data_url", &T::serverIconDataUrl),
            json::optional("custom_icon_data_url", &T::customIconDataUrl));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::MCPConnection> : nuvlo::json::FieldHash<nuvlo::MCPConnection> {};
