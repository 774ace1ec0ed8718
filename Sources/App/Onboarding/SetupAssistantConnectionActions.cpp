#include "App/Onboarding/SetupAssistantConnectionActions.h"

#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/Onboarding/SetupPageHost.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/APIError.h"
#include "Services/APIClient/Connections/ConnectionSignInAPI.h"
#include "Support/LinkPolicy.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using ConnectionRequestId = std::optional<std::string>;
using ConnectionPage = std::weak_ptr<SetupAssistantWebView>;

struct ConnectionStart {
    std::string serverUrl;
    std::string friendlyName;
    std::optional<std::string> connectorId;
};

// True when the address was a sign-in page the browser may open, and went to it.
bool openInBrowser(const std::string& address)
{
    if (!LinkPolicy::allows(LinkPolicy::Rule::secureWeb, address))
        return false;
    platform::environment().workspace->openURL(address);
    return true;
}

// Answered once the browser has the page; the caller then polls.
boost::asio::awaitable<GitHubDeviceFlowStartResponse> startDeviceFlow(ConnectionPage page, ConnectionRequestId requestId,
                                                                      APIClient& client, ConnectionStart start)
{
    auto friendlyName = start.friendlyName;
    auto serverUrl = start.serverUrl;
    auto answer = co_await startGitHubDeviceFlow(client, std::move(friendlyName), std::move(serverUrl), std::nullopt, std::nullopt);
    // Another kind of address is not opened; the user code still lets the user finish.
    openInBrowser(answer.verificationUri);
    SetupAssistantWebView::answer(page, requestId, "executed", "I opened the GitHub authorization in your browser.",
                                  {{"connectorId", *start.connectorId}, {"userCode", answer.userCode}});
    co_return answer;
}

boost::asio::awaitable<void> startSlackFlow(ConnectionPage page, ConnectionRequestId requestId, APIClient& client,
                                            ConnectionStart start)
{
    auto friendlyName = start.friendlyName;
    auto serverUrl = start.serverUrl;
    const auto answer = co_await startSlackOAuth(client, std::move(friendlyName), std::move(serverUrl), std::nullopt, std::nullopt);
    if (!openInBrowser(answer.authorizationUrl)) {
        SetupAssistantWebView::answer(page, requestId, "failed", "Slack returned an invalid authorization URL.");
        co_return;
    }
    SetupAssistantWebView::answer(page, requestId, "executed", "I opened the Slack authorization in your browser.",
                                  {{"connectorId", "slack"}, {"serverUrl", start.serverUrl}});
}

boost::asio::awaitable<void> startGenericFlow(ConnectionPage page, ConnectionRequestId requestId, APIClient& client,
                                              ConnectionStart start)
{
    auto serverUrl = start.serverUrl;
    auto friendlyName = start.friendlyName;
    const auto answer = co_await startMCPOAuth(client, std::move(serverUrl), std::move(friendlyName), std::nullopt, std::nullopt);
    if (!openInBrowser(answer.authorizationUrl))
        throw APIError::invalidResponse();
    SetupAssistantWebView::answer(page, requestId, "executed", "I opened that connection's authorization in your browser.",
                                  {{"serverUrl", start.serverUrl}});
}

boost::asio::awaitable<void> startConnectionAuth(ConnectionPage page, ConnectionRequestId requestId, APIClient& client,
                                                 ConnectionStart start)
{
    std::optional<std::string> failure;
    std::optional<GitHubDeviceFlowStartResponse> deviceFlow;
    try {
        const auto& connector = start.connectorId;
        if (connector == "github")
            deviceFlow = co_await startDeviceFlow(page, requestId, client, start);
        else if (connector == "slack")
            co_await startSlackFlow(page, requestId, client, start);
        else
            co_await startGenericFlow(page, requestId, client, start);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (deviceFlow) {
        // The page waits for nothing more from this flow.
        page.reset();
        auto deviceCode = deviceFlow->deviceCode;
        co_await SetupAssistantWebView::pollGitHubDeviceFlow(client, std::move(deviceCode), deviceFlow->interval);
        co_return;
    }
    if (!failure)
        co_return;
    DevLogger::shared().error("[SetupAssistantWebView] Failed to start connection auth: " + *failure, SetupPageHost::logContext);
    SetupAssistantWebView::answer(page, requestId, "failed", "I couldn't start that connection: " + *failure);
}

} // namespace

void SetupAssistantConnectionActions::install(SetupAssistantWebView& page, const SetupAssistantActionServices& services)
{
    page.suppliedActions["openConnectionAuth"] = [services](SetupAssistantWebView& page,
                                                            const std::optional<boost::json::object>& payload,
                                                            const ConnectionRequestId& requestId) {
        auto serverUrl = payload ? json::stringMember(*payload, "serverUrl") : std::nullopt;
        auto friendlyName = payload ? json::stringMember(*payload, "friendlyName") : std::nullopt;
        if (!serverUrl || !friendlyName) {
            DevLogger::shared().warning("[SetupAssistantWebView] Missing connection auth payload", SetupPageHost::logContext);
            page.dispatchActionResult(requestId, "failed",
                                      "I couldn't start that connection \u2014 some required details were missing.");
            return;
        }
        ConnectionStart start{std::move(*serverUrl), std::move(*friendlyName), json::stringMember(*payload, "connectorId")};
        services.tasks->spawn("setup connection start",
                              startConnectionAuth(page.weak_from_this(), requestId, *services.api, std::move(start)));
    };
}

} // namespace nuvlo
