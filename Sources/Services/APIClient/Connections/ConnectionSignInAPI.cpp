#include "Services/APIClient/Connections/ConnectionSignInAPI.h"

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/DecodedAnswers.h"

namespace nuvlo {
namespace {

constexpr double kTimeoutSeconds = 120;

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

// One exchange: the request encoded, posted with the backend's message on refusal, the answer decoded.
template <class Response, class Request>
boost::asio::awaitable<Response> exchange(APIClient& client, std::string path, Request request)
{
    auto body = json::encodeJSON(request);
    co_return co_await postDecoded<Response>(client, std::move(path), std::move(body), kTimeoutSeconds, true);
}

} // namespace

boost::asio::awaitable<StartOAuthResponse> startMCPOAuth(APIClient& client, std::string serverUrl,
                                                         std::string friendlyName, std::optional<std::string> description,
                                                         std::optional<std::string> connectionId)
{
    StartOAuthRequest request{std::move(serverUrl), std::move(friendlyName), std::move(description),
                                    std::move(connectionId)};
    co_return co_await exchange<StartOAuthResponse>(client, "/settings/connections/start_oauth", std::move(request));
}

boost::asio::awaitable<SlackOAuthStartResponse> startSlackOAuth(APIClient& client, std::string friendlyName,
                                                                std::string serverUrl,
                                                                std::optional<std::string> description,
                                                                std::optional<std::string> connectionId,
                                                                std::optional<std::vector<std::string>> requestedScopes)
{
    SlackOAuthStartRequest request{std::move(friendlyName), std::move(serverUrl), std::move(description),
                                         std::move(requestedScopes), std::move(connectionId)};
    co_return co_await exchange<SlackOAuthStartResponse>(client, "/settings/connections/slack/start_oauth", std::move(request));
}

boost::asio::awaitable<SlackOAuthCompleteResponse> completeSlackOAuth(APIClient& client, std::string state,
                                                                      std::string code)
{
    SlackOAuthCompleteRequest request{std::move(state), std::move(code)};
    co_return co_await exchange<SlackOAuthCompleteResponse>(client, "/settings/connections/slack/complete_oauth", std::move(request));
}

boost::asio::awaitable<GitHubDeviceFlowStartResponse> startGitHubDeviceFlow(APIClient& client, std::string friendlyName,
                                                                            std::string serverUrl,
                                                                            std::optional<std::string> description,
                                                                            std::optional<std::string> connectionId)
{
    GitHubDeviceFlowStartRequest request{std::move(friendlyName), std::move(serverUrl), std::move(description),
                                               std::move(connectionId)};
    co_return co_await exchange<GitHubDeviceFlowStartResponse>(client, "/settings/connections/github/start_device_flow",
                                                               std::move(request));
}

boost::asio::awaitable<GitHubDeviceFlowPollResponse> pollGitHubDeviceFlow(APIClient& client, std::string deviceCode)
{
    GitHubDeviceFlowPollRequest request{std::move(deviceCode)};
    co_return co_await exchange<GitHubDeviceFlowPollResponse>(client, "/settings/connections/github/poll_device_flow",
                                                              std::move(request));
}

} // namespace nuvlo
