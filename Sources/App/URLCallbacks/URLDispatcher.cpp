#include "App/URLCallbacks/URLDispatcher.h"

#include <optional>

#include <boost/json/object.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

constexpr std::string_view logContext = "URLDispatcher";

std::optional<boost::urls::url_view> parsed(std::string_view url)
{
    auto result = boost::urls::parse_uri(url);
    if (!result)
        return std::nullopt;
    return *result;
}

URLDispatcher::QueryItems queryItems(std::string_view url)
{
    URLDispatcher::QueryItems items;
    if (const auto view = parsed(url)) {
        for (const auto& param : view->params())
            items[param.key] = param.has_value ? param.value : std::string();
    }
    return items;
}

void complete(const URLDispatcher::Completion& completion, std::string_view url)
{
    if (completion)
        completion(queryItems(url));
}

} // namespace

URLDispatcher& URLDispatcher::shared()
{
    static URLDispatcher dispatcher(nullptr);
    return dispatcher;
}

URLDispatcher::URLDispatcher(std::shared_ptr<platform::NotificationCenter> notifications)
    : notifications_(std::move(notifications))
{
}

URLDispatcher::Route URLDispatcher::route(std::string_view url)
{
    const auto view = parsed(url);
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
    for (const auto& url : urls) {
        DevLogger::shared().info("Opening URL: " + LogRedactor::url(url), logContext);
        dispatch(url);
    }
}

URLDispatcher::Route URLDispatcher::dispatch(std::string_view url)
{
    const auto to = route(url);
    switch (to) {
    case Route::signInCompletion:
        complete(onSignInCompletion, url);
        break;
    case Route::chatWorkspaceOAuthCompletion:
        complete(onChatWorkspaceOAuthCompletion, url);
        break;
    case Route::toolConnectionCompletion: {
        boost::json::object userInfo;
        for (const auto& [name, value] : queryItems(url))
            userInfo[name] = value;
        auto notifications = notifications_;
        if (!notifications && platform::hasEnvironment())
            notifications = platform::environment().notifications;
        if (notifications)
            notifications->post(std::string(mcpConnectionCompletedNotification), std::move(userInfo));
        break;
    }
    case Route::ignored:
        break;
    }
    return to;
}

} // namespace nuvlo
