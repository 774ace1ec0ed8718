// Local tool servers under "/settings/connections/local_server": register one, start and stop its
// companion process, choose whether it starts with the application, read its status, and run,
// cancel or complete its preparation. Every operation answers with the whole updated connection.
// The POSTs carry the backend's message on refusal; the PUT and the GET report the HTTP status.
// The connection id travels as one path segment; an empty id, "." or ".." fails with
// APIError::invalidURL before anything is sent. An answer that does not decode fails with
// json::DecodingError.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/LocalServerRegistration.h"
#include "Models/MCPConnection.h"

namespace nuvlo {

class APIClient;

// Up to 240 s.
boost::asio::awaitable<MCPConnection> registerLocalServer(APIClient& client, LocalServerRegistration registration);
// Up to 240 s.
boost::asio::awaitable<MCPConnection> startLocalServerCompanion(APIClient& client, std::string connectionId);
boost::asio::awaitable<MCPConnection> stopLocalServerCompanion(APIClient& client, std::string connectionId);
boost::asio::awaitable<MCPConnection> setLocalServerCompanionStartWithNuvlo(APIClient& client, std::string connectionId,
                                                                            bool startWithNuvlo);
boost::asio::awaitable<MCPConnection> localServerStatus(APIClient& client, std::string connectionId);
boost::asio::awaitable<MCPConnection> prepareLocalServer(APIClient& client, std::string connectionId);
boost::asio::awaitable<MCPConnection> cancelPrepareLocalServer(APIClient& client, std::string connectionId);
// `name` and `command` as the preparation state offered them.
boost::asio::awaitable<MCPConnection> installLocalServerRequirement(APIClient& client, std::string connectionId,
                                                                    std::string name, std::string command);

} // namespace nuvlo
