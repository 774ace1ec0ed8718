#include "Services/APIClient/Connections/ToolConnectionsAPI.h"

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {
namespace {

const std::string kConnections = "/settings/connections";

struct ConnectionsListResponse {
    std::vector<MCPConnection> connections;

    static constexpr auto fields()
    {
        return json::fields(json::required("connections", &ConnectionsListResponse::connections));
    }
};

struct StarterServersResponse {
    std::vector<MCPStarterServer> starterServers;

    static constexpr auto fields()
    {
        return json::fields(json::required("starter_servers", &StarterServersResponse::starterServers));
    }
};

struct CallLogResponse {
    std::vector<MCPCallLogEntry> entries;

    static constexpr auto fields() { return json::fields(json::required("entries", &CallLogResponse::entries)); }
};

struct RegisterManualTokenConnectionRequest {
    std::string serverUrl;
    std::string friendlyName;
    std::optional<std::string> description;

    static constexpr auto fields()
    {
        using T = RegisterManualTokenConnectionRequest;
        return json::fields(json::required("server_url", &T::serverUrl), json::required("friendly_name", &T::friendlyName),
                            json::optional("description", &T::description));
    }
};

struct ToolPolicyBulkUpdate {
    std::vector<MCPToolPolicyUpdate> policies;

    static constexpr auto fields() { return json::fields(json::required("policies", &ToolPolicyBulkUpdate::policies)); }
};

struct ConnectionMetadataUpdateRequest {
    std::string friendlyName;
    std::optional<std::string> description;

    static constexpr auto fields()
    {
        return json::fields(json::required("friendly_name", &ConnectionMetadataUpdateRequest::friendlyName),
                            json::optional("description", &ConnectionMetadataUpdateRequest::description));
    }
};

struct ConnectionIconRequest {
    std::string source;

    static constexpr auto fields() { return json::fields(json::required("source", &ConnectionIconRequest::source)); }
};

struct GmailTransportUpdateRequest {
    std::string transport;

    static constexpr auto fields()
    {
        return json::fields(json::required("transport", &GmailTransportUpdateRequest::transport));
    }
};

// "/settings/connections/<id><suffix>", the id one encoded segment.
std::string connectionPath(std::string_view connectionId, std::string_view suffix = "")
{
    return kConnections + "/" + URLEncoding::pathSegment(connectionId) + std::string(suffix);
}

} // namespace

boost::asio::awaitable<std::vector<MCPStarterServer>> listMCPStarterServers(APIClient& client)
{
    const auto reply = co_await client.get(kConnections + "/starter_servers");
    auto answer = json::decodeJSON<StarterServersResponse>(reply);
    co_return std::move(answer.starterServers);
}

boost::asio::awaitable<std::vector<MCPConnection>> listMCPConnections(APIClient& client)
{
    const auto reply = co_await client.get(kConnections);
    auto answer = json::decodeJSON<ConnectionsListResponse>(reply);
    co_return std::move(answer.connections);
}

boost::asio::awaitable<MCPConnection> registerManualTokenMCPConnection(APIClient& client, std::string serverUrl,
                                                                       std::string friendlyName,
                                                                       std::optional<std::string> description)
{
    auto body = json::encodeJSON(
        RegisterManualTokenConnectionRequest{std::move(serverUrl), std::move(friendlyName), std::move(description)});
    const auto reply = co_await client.post(kConnections + "/manual_token", std::move(body), 120, true);
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> refreshMCPTools(APIClient& client, std::string connectionId)
{
    auto path = connectionPath(connectionId, "/tools");
    const auto reply = co_await client.get(std::move(path));
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> updateMCPToolPolicies(APIClient& client, std::string connectionId,
                                                            std::vector<MCPToolPolicyUpdate> policies)
{
    auto path = connectionPath(connectionId, "/policy");
    auto body = json::encodeJSON(ToolPolicyBulkUpdate{std::move(policies)});
    const auto reply = co_await client.put(std::move(path), std::move(body));
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> updateMCPConnectionMetadata(APIClient& client, std::string connectionId,
                                                                  std::string friendlyName,
                                                                  std::optional<std::string> description)
{
    auto path = connectionPath(connectionId, "/metadata");
    auto body = json::encodeJSON(ConnectionMetadataUpdateRequest{std::move(friendlyName), std::move(description)});
    const auto reply = co_await client.put(std::move(path), std::move(body));
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> setMCPConnectionIcon(APIClient& client, std::string connectionId,
                                                           std::string source)
{
    auto path = connectionPath(connectionId, "/icon");
    auto body = json::encodeJSON(ConnectionIconRequest{std::move(source)});
    const auto reply = co_await client.post(std::move(path), std::move(body), 30, true);
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> clearMCPConnectionIcon(APIClient& client, std::string connectionId)
{
    auto path = connectionPath(connectionId, "/icon/clear");
    const auto reply = co_await client.post(std::move(path), "", 30, true);
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<ConnectionStatusResponse> checkMCPConnectionStatus(APIClient& client, std::string connectionId)
{
    auto path = connectionPath(connectionId, "/status");
    const auto reply = co_await client.post(std::move(path), "", 120, false);
    co_return json::decodeJSON<ConnectionStatusResponse>(reply);
}

boost::asio::awaitable<GmailTransportState> fetchGmailTransport(APIClient& client)
{
    const auto reply = co_await client.get(kConnections + "/gmail_transport");
    co_return json::decodeJSON<GmailTransportState>(reply);
}

boost::asio::awaitable<GmailTransportState> updateGmailTransport(APIClient& client, std::string transport)
{
    auto body = json::encodeJSON(GmailTransportUpdateRequest{std::move(transport)});
    const auto reply = co_await client.put(kConnections + "/gmail_transport", std::move(body));
    co_return json::decodeJSON<GmailTransportState>(reply);
}

boost::asio::awaitable<void> deleteMCPConnection(APIClient& client, std::string connectionId)
{
    auto path = connectionPath(connectionId);
    co_await client.delete_(std::move(path));
}

boost::asio::awaitable<std::vector<MCPCallLogEntry>> fetchMCPCallLog(APIClient& client,
                                                                     std::optional<std::string> connectionId,
                                                                     std::int64_t limit)
{
    const auto limitText = std::to_string(limit);
    auto path = kConnections + "/call_log"
                + (connectionId ? URLEncoding::query({{"limit", limitText}, {"connection_id", *connectionId}})
                                : URLEncoding::query({{"limit", limitText}}));
    const auto reply = co_await client.get(std::move(path));
    auto answer = json::decodeJSON<CallLogResponse>(reply);
    co_return std::move(answer.entries);
}

} // namespace nuvlo
