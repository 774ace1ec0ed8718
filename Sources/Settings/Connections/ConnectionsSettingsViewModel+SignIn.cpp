// The browser and chat-workspace sign-ins: the start, the awaited slot, and the completion the URL
// callbacks post. Only a completion carrying the start's "state" ends the slot; any other one only
// reloads the list.
#include <exception>
#include <utility>

#include <boost/json/object.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/APIError.h"
#include "Services/APIClient/Connections/ConnectionSignInAPI.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ExternalURLValidation.h"

namespace nuvlo {

namespace {

std::optional<std::string> signInText(const boost::json::object& userInfo, std::string_view key)
{
    const auto* value = userInfo.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

} // namespace

bool ConnectionsSettingsViewModel::openInBrowser(const std::string& url)
{
    if (validateExternalUrl(url) || !platform::hasEnvironment() || !platform::environment().workspace)
        return false;
    platform::environment().workspace->openURL(url);
    return true;
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::startConnectionFlow(std::string serverUrl, std::string friendlyName,
                                                                             std::optional<std::string> description,
                                                                             std::optional<std::string> reconnectConnectionId)
{
    auto starting = [](APIClient* client, std::string serverUrl, std::string friendlyName, std::optional<std::string> description,
                       std::optional<std::string> connectionId) -> boost::asio::awaitable<BrowserSignInStart> {
        auto answer = co_await startMCPOAuth(*client, std::move(serverUrl), std::move(friendlyName), std::move(description),
                                             std::move(connectionId));
        co_return BrowserSignInStart{std::move(answer.state), std::move(answer.authorizationUrl)};
    }(&client_, std::move(serverUrl), friendlyName, std::move(description), reconnectConnectionId);
    auto signingIn = runBrowserSignIn(std::move(starting), std::move(friendlyName), std::move(reconnectConnectionId), std::nullopt, "sign-in");
    co_await std::move(signingIn);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::startSlackConnectionFlow(std::string serverUrl, std::string friendlyName,
                                                                                  std::optional<std::string> description,
                                                                                  std::optional<std::string> reconnectConnectionId)
{
    auto starting = [](APIClient* client, std::string serverUrl, std::string friendlyName, std::optional<std::string> description,
                       std::optional<std::string> connectionId) -> boost::asio::awaitable<BrowserSignInStart> {
        auto answer = co_await startSlackOAuth(*client, std::move(friendlyName), std::move(serverUrl), std::move(description),
                                               std::move(connectionId));
        co_return BrowserSignInStart{std::move(answer.state), std::move(answer.authorizationUrl)};
    }(&client_, std::move(serverUrl), friendlyName, std::move(description), reconnectConnectionId);
    auto signingIn = runBrowserSignIn(std::move(starting), std::move(friendlyName), std::move(reconnectConnectionId),
                                      "Slack returned an invalid authorization URL.", "Slack sign-in");
    co_await std::move(signingIn);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::runBrowserSignIn(boost::asio::awaitable<BrowserSignInStart> starting,
                                                                          std::string friendlyName,
                                                                          std::optional<std::string> reconnectConnectionId,
                                                                          std::optional<std::string> unusableAddressText,
                                                                          std::string signInWording)
{
    publish([](State& state) {
        state.isAddingConnection = true;
        state.errorMessage.reset();
        state.statusMessage.reset();
    });
    std::optional<BrowserSignInStart> started;
    std::exception_ptr failure;
    try {
        started = co_await std::move(starting);
        // Only an https address is opened: anything else is no usable answer.
        if (validateExternalUrl(started->authorizationUrl) && !unusableAddressText)
            throw APIError::invalidResponse();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || validateExternalUrl(started->authorizationUrl)) {
        publish([&](State& state) {
            state.errorMessage = failure ? "Could not start " + friendlyName + " sign-in: " + runtime::describeFailure(failure, "Unknown error")
                                         : *unusableAddressText;
            state.isAddingConnection = false;
        });
        co_return;
    }
    const bool isReconnect = reconnectConnectionId.has_value();
    awaitSignIn(friendlyName, std::move(reconnectConnectionId), std::move(started->state));
    openInBrowser(started->authorizationUrl);
    publish([&](State& state) {
        state.statusMessage = "Complete " + signInWording + " in your browser to "
                              + (isReconnect ? "reconnect " : "finish adding ") + friendlyName + ".";
        state.isAddingConnection = false;
    });
}

void ConnectionsSettingsViewModel::awaitSignIn(std::string friendlyName, std::optional<std::string> reconnectConnectionId,
                                               std::string signInState)
{
    pendingReconnectConnectionId_ = std::move(reconnectConnectionId);
    pendingOAuthState_ = std::move(signInState);
    publish([&](State& state) { state.pendingFlowFriendlyName = std::move(friendlyName); });
}

void ConnectionsSettingsViewModel::cancelPendingOAuthFlow()
{
    pendingReconnectConnectionId_.reset();
    pendingOAuthState_.reset();
    publish([](State& state) {
        state.pendingFlowFriendlyName.reset();
        state.isAddingConnection = false;
        state.errorMessage.reset();
        state.statusMessage.reset();
    });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::handleConnectionCompleted(boost::json::object userInfo)
{
    // A visit to the callback address alone proves nothing: only this start's state ends its slot.
    const auto signInState = signInText(userInfo, "state");
    if (!pendingOAuthState_ || signInState != pendingOAuthState_) {
        co_await loadConnections();
        co_return;
    }
    const bool isReconnect = pendingReconnectConnectionId_.has_value();
    pendingReconnectConnectionId_.reset();
    pendingOAuthState_.reset();
    publish([](State& state) { state.pendingFlowFriendlyName.reset(); });

    const auto status = signInText(userInfo, "status");
    if (status && *status != "ok") {
        const auto message = signInText(userInfo, "message");
        setError(std::string(isReconnect ? "Reconnect failed" : "Connection failed") + (message ? ": " + *message : "."));
    } else {
        setStatus(isReconnect ? "Reconnected. Fetching tools..." : "Connection added. Fetching tools...");
    }
    co_await loadConnections();
    const auto connectionId = signInText(userInfo, "connection_id");
    if (!connectionId)
        co_return;
    for (const auto& row : state_.connections)
        if (row.id == *connectionId) {
            auto found = row;
            co_await refreshTools(std::move(found));
            co_return;
        }
}

} // namespace nuvlo
