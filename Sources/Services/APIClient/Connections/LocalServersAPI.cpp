#include "Services/APIClient/Connections/LocalServersAPI.h"

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {
namespace {

const std::string kLocalServer = "/settings/connections/local_server";

struct LocalServerCompanionSettingsRequest {
    bool startWithNuvlo = false;

    static constexpr auto fields()
    {
        return json::fields(json::required("start_with_nuvlo", &LocalServerCompanionSettingsRequest::startWithNuvlo));
    }
};

struct LocalServerRequirementInstallRequest {
    std::string name;
    std::string command;

    static constexpr auto fields()
    {
        return json::fields(json::required("name", &LocalServerRequirementInstallRequest::name),
                            json::required("command", &LocalServerRequirementInstallRequest::command));
    }
};

// "/settings/connections/local_server/<id><suffix>", the id one encoded segment.
std::string serverPath(std::string_view connectionId, std::string_view suffix)
{
    return kLocalServer + "/" + URLEncoding::pathSegment(connectionId) + std::string(suffix);
}

// A POST with a zero-length body.
boost::asio::awaitable<MCPConnection> postEmpty(APIClient& client, std::string connectionId, std::string_view suffix,
                                                double timeoutSeconds)
{
    auto path = serverPath(connectionId, suffix);
    const auto reply = co_await client.post(std::move(path), "", timeoutSeconds, true);
    co_return json::decodeJSON<MCPConnection>(reply);
}

} // namespace

boost::asio::awaitable<MCPConnection> registerLocalServer(APIClient& client, LocalServerRegistration registration)
{
    auto body = json::encodeJSON(registration);
    const auto reply = co_await client.post(kLocalServer, std::move(body), 240, true);
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> startLocalServerCompanion(APIClient& client, std::string connectionId)
{
    co_return co_await postEmpty(client, std::move(connectionId), "/companion/start", 240);
}

boost::asio::awaitable<MCPConnection> stopLocalServerCompanion(APIClient& client, std::string connectionId)
{
    co_return co_await postEmpty(client, std::move(connectionId), "/companion/stop", 60);
}

boost::asio::awaitable<MCPConnection> setLocalServerCompanionStartWithNuvlo(APIClient& client, std::string connectionId,
                                                                            bool startWithNuvlo)
{
    auto path = serverPath(connectionId, "/companion");
    auto body = json::encodeJSON(LocalServerCompanionSettingsRequest{startWithNuvlo});
    const auto reply = co_await client.put(std::move(path), std::move(body));
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> localServerStatus(APIClient& client, std::string connectionId)
{
    auto path = serverPath(connectionId, "/status");
    const auto reply = co_await client.get(std::move(path));
    co_return json::decodeJSON<MCPConnection>(reply);
}

boost::asio::awaitable<MCPConnection> prepareLocalServer(APIClient& client, std::string connectionId)
{
    co_return co_await postEmpty(client, std::move(connectionId), "/prepare", 60);
}

boost::asio::awaitable<MCPConnection> cancelPrepareLocalServer(APIClient& client, std::string connectionId)
{
    co_return co_await postEmpty(client, std::move(connectionId), "/prepare/cancel", 60);
}

boost::asio::awaitable<MCPConnection> installLocalServerRequirement(APIClient& client, std::string connectionId,
                                                                    std::string name, std::string command)
{
    auto path = serverPath(connectionId, "/requirements/install");
    auto body = json::encodeJSON(LocalServerRequirementInstallRequest{std::move(name), std::move(command)});
    const auto reply = co_await client.post(std::move(path), std::move(body), 60, true);
    co_return json::decodeJSON<MCPConnection>(reply);
}

} // namespace nuvlo
