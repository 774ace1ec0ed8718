// The backend's tool connections under "/settings/connections": list, register with a pasted token,
// refresh, change policies, names and icons, check, delete, read the call log, and choose how Gmail
// is reached. Connection ids travel as one path segment (or one query value); an empty id, "." or
// ".." fails with APIError::invalidURL before anything is sent. Failures of the verbs reach the
// caller unchanged; an answer that does not decode fails with json::DecodingError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ConnectionStatusResponse.h"
#include "Models/GmailTransportState.h"
#include "Models/MCPCallLogEntry.h"
#include "Models/MCPConnection.h"
#include "Models/MCPStarterServer.h"
#include "Models/MCPToolPolicyUpdate.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<std::vector<MCPStarterServer>> listMCPStarterServers(APIClient& client);
boost::asio::awaitable<std::vector<MCPConnection>> listMCPConnections(APIClient& client);
// The token itself is not sent here; the caller keeps it. A refusal carries the backend's message.
boost::asio::awaitable<MCPConnection> registerManualTokenMCPConnection(APIClient& client, std::string serverUrl,
                                                                       std::string friendlyName,
                                                                       std::optional<std::string> description);
boost::asio::awaitable<MCPConnection> refreshMCPTools(APIClient& client, std::string connectionId);
// The policies are sent unchanged, in their order.
boost::asio::awaitable<MCPConnection> updateMCPToolPolicies(APIClient& client, std::string connectionId,
                                                            std::vector<MCPToolPolicyUpdate> policies);
boost::asio::awaitable<MCPConnection> updateMCPConnectionMetadata(APIClient& client, std::string connectionId,
                                                                  std::string friendlyName,
                                                                  std::optional<std::string> description);
// `source`: an image address or a "data:image/png;base64," URL. A refusal carries the backend's message.
boost::asio::awaitable<MCPConnection> setMCPConnectionIcon(APIClient& client, std::string connectionId,
                                                           std::string source);
boost::asio::awaitable<MCPConnection> clearMCPConnectionIcon(APIClient& client, std::string connectionId);
// A refusal reports the HTTP status only.
boost::asio::awaitable<ConnectionStatusResponse> checkMCPConnectionStatus(APIClient& client, std::string connectionId);
boost::asio::awaitable<GmailTransportState> fetchGmailTransport(APIClient& client);
// `transport`: "direct" or "mcp".
boost::asio::awaitable<GmailTransportState> updateGmailTransport(APIClient& client, std::string transport);
// Any status below 400 is success; the answer is not read.
boost::asio::awaitable<void> deleteMCPConnection(APIClient& client, std::string connectionId);
// Without a connection id, the log of every connection.
boost::asio::awaitable<std::vector<MCPCallLogEntry>> fetchMCPCallLog(APIClient& client,
                                                                     std::optional<std::string> connectionId,
                                                                     std::int64_t limit);

} // namespace nuvlo
