// Where the application's own callback URLs go: the account sign-in completion, the
// tool-connection completion and the chat-workspace OAuth completion. Any other URL is ignored.
// URLs are logged without their query or fragment, which carry tokens. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nuvlo::platform {
class NotificationCenter;
}

namespace nuvlo {

class URLDispatcher {
public:
    static constexpr std::string_view mcpConnectionCompletedNotification = "NuvloMCPConnectionCompleted";

    enum class Route { signInCompletion, toolConnectionCompletion, chatWorkspaceOAuthCompletion, ignored };
    // The URL's query items, percent-decoded; a repeated name keeps its last value.
    using QueryItems = std::map<std::string, std::string>;
    using Completion = std::function<void(const QueryItems& items)>;

    // The process's dispatcher, posting on the installed platform's notification centre.
    static URLDispatcher& shared();
    explicit URLDispatcher(std::shared_ptr<platform::NotificationCenter> notifications);

    // "nuvlo://auth/callback" (items access_token, refresh_token, expires_in).
    Completion onSignInCompletion;
    // "nuvlo://mcp/slack_oauth_callback" (items code, state, error, error_description).
    Completion onChatWorkspaceOAuthCompletion;

    // The application was asked to open `urls`: each is logged and dispatched, in order.
    void open(const std::vector<std::string>& urls);
    // "nuvlo://mcp/connection_complete" posts the notification with the query items as user info.
    Route dispatch(std::string_view url);

    static Route route(std::string_view url);

private:
    std::shared_ptr<platform::NotificationCenter> notifications_;
};

} // namespace nuvlo
