#include "App/URLCallbacks/URLDispatcher.h"

#include <optional>
#include <typeinfo>

#include <boost/json/object.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <fmt/format.h>

#include "App/URLCallbacks/CallbackQuery.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/Connections/ConnectionSignInAPI.h"
#include "Services/Auth/AuthService.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

constexpr std::string_view callbackLogContext = "AppDelegate";
constexpr std::int64_t defaultSignInExpiry = 900;

void trace(std::string_view message)
{
    DevLogger::shared().info(message, callbackLogContext);
}

std::optional<boost::urls::url_view> parsedCallback(std::string_view url)
{
    auto result = boost::urls::parse_uri(url);
    if (!result)
        return std::nullopt;
    return *result;
}

std::string_view presence(const std::optional<std::string>& token)
{
    return token ? "present" : "MISSING";
}

boost::asio::awaitable<void> handOver(URLDispatcher::SignInHandOver handOverSignIn, AuthTokens tokens)
{
    try {
        auto handingOver = handOverSignIn(std::move(tokens));
        const bool taken = co_await std::move(handingOver);
        trace(taken ? "Browser sign-in completed" : "Browser sign-in callback refused by the account session");
    } catch (const std::exception& error) {
        trace(fmt::format("Browser sign-in failed: {} ({})", error.what(), typeid(error).name()));
    }
}

// The "state" the callback carried goes with the outcome: only the sign-in that started with it
// may take the outcome as its own.
boost::json::object slackOutcome(const SlackOAuthCompleteResponse& answer, const std::string& state)
{
    boost::json::object userInfo{{"status", answer.status}, {"connector_id", "slack"}, {"state", state}};
    if (answer.connection)
        userInfo["connection_id"] = answer.connection->id;
    if (answer.message)
        userInfo["message"] = *answer.message;
    return userInfo;
}

boost::json::object slackFailure(std::string message, const std::optional<std::string>& state)
{
    boost::json::object userInfo{{"status", "error"}, {"message", std::move(message)}, {"connector_id", "slack"}};
    if (state)
        userInfo["state"] = *state;
    return userInfo;
}

void postCompletion(const std::shared_ptr<platform::NotificationCenter>& notifications, boost::json::object userInfo)
{
    if (notifications)
        notifications->post(std::string(URLDispatcher::mcpConnectionCompletedNotification), std::move(userInfo));
}

boost::asio::awaitable<void> finishSlackOAuth(std::shared_ptr<platform::NotificationCenter> notifications,
                                              URLDispatcher::SlackCompletion complete, std::string state, std::string code)
{
    boost::json::object outcome;
    try {
        auto completing = complete(state, std::move(code));
        const auto answer = co_await std::move(completing);
        outcome = slackOutcome(answer, state);
    } catch (const std::exception& error) {
        DevLogger::shared().error(fmt::format("[AppDelegate] Failed to complete Slack OAuth: {}", error.what()), callbackLogContext);
        outcome = slackFailure(fmt::format("Slack sign-in could not be completed: {}", error.what()), state);
    }
    postCompletion(notifications, std::move(outcome));
}

} // namespace

URLDispatcher& URLDispatcher::shared()
{
    static URLDispatcher dispatcher(nullptr);
    static const bool wired = [] {
        dispatcher.handTo(nullptr, nullptr);
        return true;
    }();
    (void)wired;
    return dispatcher;
}

void URLDispatcher::handTo(AuthService* session, APIClient* client)
{
    handOverSignIn = [session](AuthTokens tokens) {
        return (session ? *session : AuthService::shared()).completeOAuthWithTokens(std::move(tokens));
    };
    completeSlackOAuth = [client](std::string state, std::string code) {
        return nuvlo::completeSlackOAuth(client ? *client : APIClient::shared(), std::move(state), std::move(code));
    };
}

URLDispatcher::URLDispatcher(std::shared_ptr<platform::NotificationCenter> notifications)
    : notifications_(std::move(notifications))
{
}

URLDispatcher::~URLDispatcher() = default;

URLDispatcher::Route URLDispatcher::route(std::string_view url)
{
    const auto view = parsedCallback(url);
    if (!view || view->scheme() != "nuvlo")
        return Route::ignored;
    const auto host = view->host();
    const auto path = view->path();
    if (host == "auth" && path == "/callback")
        return Route::signInCompletion;
    if (host == "mcp" && path == "/connection_complete")
        return Route::toolConnectionCompletion;
    if (host == "mcp" && path == "/slack_oauth_callback")
        return Route::chatWorkspaceOAuthCompletion;
    return Route::ignored;
}

void URLDispatcher::open(const std::vector<std::string>& urls)
{
    if (urls.empty()) {
        DevLogger::shared().warning("Asked to open no URLs", callbackLogContext);
        return;
    }
    trace(fmt::format("Opening {} URL(s)", urls.size()));
    for (std::size_t index = 0; index < urls.size(); ++index) {
        trace(fmt::format("Opening URL {}: {}", index + 1, LogRedactor::url(urls[index])));
        dispatch(urls[index]);
        trace(fmt::format("Handled URL {}", index + 1));
    }
}

URLDispatcher::Route URLDispatcher::dispatch(std::string_view url)
{
    const auto to = route(url);
    switch (to) {
    case Route::signInCompletion:
        handleAuthCallback(url);
        break;
    case Route::toolConnectionCompletion:
        handleMCPConnectionComplete(url);
        break;
    case Route::chatWorkspaceOAuthCompletion:
        handleSlackOAuthCallback(url);
        break;
    case Route::ignored:
        break;
    }
    return to;
}

void URLDispatcher::handleAuthCallback(std::string_view url)
{
    const auto query = CallbackQuery::of(url);
    if (!query) {
        trace("Sign-in callback without query items");
        return;
    }
    trace(fmt::format("Sign-in callback with {} query item(s)", query->size()));
    const auto accessToken = query->last("access_token");
    const auto refreshToken = query->last("refresh_token");
    if (!accessToken || !refreshToken) {
        trace(fmt::format("Sign-in callback incomplete: access token {}, refresh token {}", presence(accessToken),
                          presence(refreshToken)));
        return;
    }
    trace(fmt::format("Sign-in callback tokens: access {} characters, refresh {} characters", accessToken->size(),
                      refreshToken->size()));
    if (!handOverSignIn)
        return;
    AuthTokens tokens{*accessToken, *refreshToken, "bearer", query->lastInteger("expires_in").value_or(defaultSignInExpiry)};
    tasks().spawn("browser sign-in hand-over", handOver(handOverSignIn, std::move(tokens)));
}

void URLDispatcher::handleMCPConnectionComplete(std::string_view url)
{
    boost::json::object userInfo;
    if (const auto query = CallbackQuery::of(url))
        for (const auto& [name, value] : query->valued())
            userInfo[name] = value;
    if (!userInfo.contains("status"))
        userInfo["status"] = "ok";
    postCompletion(notificationCenter(), std::move(userInfo));
}

void URLDispatcher::handleSlackOAuthCallback(std::string_view url)
{
    const auto query = CallbackQuery::of(url);
    const auto item = [&query](std::string_view name) { return query ? query->last(name) : std::nullopt; };
    const auto code = item("code");
    const auto state = item("state");
    if (const auto error = item("error")) {
        const auto description = item("error_description");
        DevLogger::shared().warning(
            fmt::format("[AppDelegate] Slack OAuth returned error: {} - {}", *error, description.value_or("")), callbackLogContext);
        postCompletion(notificationCenter(), slackFailure(description.value_or(*error), state));
        return;
    }
    if (!code || !state || !completeSlackOAuth) {
        DevLogger::shared().error("[AppDelegate] Slack OAuth callback missing code or state", callbackLogContext);
        postCompletion(notificationCenter(), slackFailure("Slack did not return a usable authorization code.", state));
        return;
    }
    tasks().spawn("Slack OAuth completion", finishSlackOAuth(notificationCenter(), completeSlackOAuth, *state, *code));
}

std::shared_ptr<platform::NotificationCenter> URLDispatcher::notificationCenter() const
{
    if (!notifications_ && platform::hasEnvironment())
        return platform::environment().notifications;
    return notifications_;
}

runtime::TaskScope& URLDispatcher::tasks()
{
    if (!tasks_)
        tasks_ = std::make_unique<runtime::TaskScope>("URLDispatcher");
    return *tasks_;
}

} // namespace nuvlo
