#include "Services/APIClient/Connections/ConnectionSignInAPI.h"

#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/BoundedSeconds.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {
namespace {

// Every exchange: this time-out, and a refusal worded by the backend.
constexpr double kTimeoutSeconds = 120;
constexpr runtime::Duration shortestDeviceFlowWait = std::chrono::seconds(5);

struct StartOAuthRequest {
    std::string serverUrl;
    std::string friendlyName;
    std::optional<std::string> description;
    std::optional<std::string> connectionId;

    static constexpr auto fields()
    {
        using T = StartOAuthRequest;
        return json::fields(json::required("server_url", &T::serverUrl), json::required("friendly_name", &T::friendlyName),
                            json::optional("description", &T::description),
                            json::optional("connection_id", &T::connectionId));
    }
};

struct SlackOAuthStartRequest {
    std::string friendlyName;
    std::string serverUrl;
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> requestedScopes;
    std::optional<std::string> connectionId;

    static constexpr auto fields()
    {
        using T = SlackOAuthStartRequest;
        return json::fields(json::required("friendly_name", &T::friendlyName), json::required("server_url", &T::serverUrl),
                            json::optional("description", &T::description),
                            json::optional("requested_scopes", &T::requestedScopes),
                            json::optional("connection_id", &T::connectionId));
    }
};

struct SlackOAuthCompleteRequest {
    std::string state;
    std::string code;

    static constexpr auto fields()
    {
        return json::fields(json::required("state", &SlackOAuthCompleteRequest::state),
                            json::required("code", &SlackOAuthCompleteRequest::code));
    }
};

struct GitHubDeviceFlowStartRequest {
    std::string friendlyName;
    std::string serverUrl;
    std::optional<std::string> description;
    std::optional<std::string> connectionId;

    static constexpr auto fields()
    {
        using T = GitHubDeviceFlowStartRequest;
        return json::fields(json::required("friendly_name", &T::friendlyName), json::required("server_url", &T::serverUrl),
                            json::optional("description", &T::description),
                            json::optional("connection_id", &T::connectionId));
    }
};

struct GitHubDeviceFlowPollRequest {
    std::string deviceCode;

    static constexpr auto fields()
    {
        return json::fields(json::required("device_code", &GitHubDeviceFlowPollRequest::deviceCode));
    }
};

} // namespace

boost::asio::awaitable<StartOAuthResponse> startMCPOAuth(APIClient& client, std::string serverUrl,
                                                         std::string friendlyName, std::optional<std::string> description,
                                                         std::optional<std::string> connectionId)
{
    const StartOAuthRequest request{std::move(serverUrl), std::move(friendlyName), std::move(description),
                                    std::move(connectionId)};
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.post("/settings/connections/start_oauth", std::move(body), kTimeoutSeconds, true);
    co_return json::decodeJSON<StartOAuthResponse>(reply);
}

boost::asio::awaitable<SlackOAuthStartResponse> startSlackOAuth(APIClient& client, std::string friendlyName,
                                                                std::string serverUrl,
                                                                std::optional<std::string> description,
                                                                std::optional<std::string> connectionId,
                                                                std::optional<std::vector<std::string>> requestedScopes)
{
    const SlackOAuthStartRequest request{std::move(friendlyName), std::move(serverUrl), std::move(description),
                                         std::move(requestedScopes), std::move(connectionId)};
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.post("/settings/connections/slack/start_oauth", std::move(body), kTimeoutSeconds, true);
    co_return json::decodeJSON<SlackOAuthStartResponse>(reply);
}

boost::asio::awaitable<SlackOAuthCompleteResponse> completeSlackOAuth(APIClient& client, std::string state,
                                                                      std::string code)
{
    const SlackOAuthCompleteRequest request{std::move(state), std::move(code)};
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.post("/settings/connections/slack/complete_oauth", std::move(body), kTimeoutSeconds, true);
    co_return json::decodeJSON<SlackOAuthCompleteResponse>(reply);
}

boost::asio::awaitable<GitHubDeviceFlowStartResponse> startGitHubDeviceFlow(APIClient& client, std::string friendlyName,
                                                                            std::string serverUrl,
                                                                            std::optional<std::string> description,
                                                                            std::optional<std::string> connectionId)
{
    const GitHubDeviceFlowStartRequest request{std::move(friendlyName), std::move(serverUrl), std::move(description),
                                               std::move(connectionId)};
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.post("/settings/connections/github/start_device_flow", std::move(body), kTimeoutSeconds, true);
    co_return json::decodeJSON<GitHubDeviceFlowStartResponse>(reply);
}

boost::asio::awaitable<GitHubDeviceFlowPollResponse> pollGitHubDeviceFlow(APIClient& client, std::string deviceCode)
{
    const GitHubDeviceFlowPollRequest request{std::move(deviceCode)};
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.post("/settings/connections/github/poll_device_flow", std::move(body), kTimeoutSeconds, true);
    co_return json::decodeJSON<GitHubDeviceFlowPollResponse>(reply);
}

runtime::Duration gitHubDeviceFlowWait(std::int64_t intervalSeconds)
{
    return runtime::boundedSeconds(intervalSeconds, shortestDeviceFlowWait);
}

} // namespace nuvlo
