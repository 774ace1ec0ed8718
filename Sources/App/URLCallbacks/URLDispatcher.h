// Where the application's own callback URLs go: the account's browser sign-in, the tool-connection
// completion and the chat-workspace OAuth completion. Any other URL is ignored. A URL is traced by
// its scheme, host and path only, and of the sign-in tokens only their lengths. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/SlackOAuthCompleteResponse.h"
#include "Services/Auth/AuthTokens.h"
#include "Services/Connections/MCPConnectionCompletion.h"

namespace nuvlo::platform {
class NotificationCenter;
}

namespace nuvlo::runtime {
class TaskScope;
}

namespace nuvlo {

class APIClient;
class AuthService;

class URLDispatcher {
public:
    static constexpr std::string_view mcpConnectionCompletedNotification = nuvlo::mcpConnectionCompletedNotification;

    enum class Route { signInCompletion, toolConnectionCompletion, chatWorkspaceOAuthCompletion, ignored };
    // Hands the browser sign-in's tokens to the account session, which decides whether they end a
    // sign-in it started (true) or refuses them (false); a failure is only traced.
    using SignInHandOver = std::function<boost::asio::awaitable<bool>(AuthTokens tokens)>;
    // Asks the backend to finish the chat-workspace authorisation.
    using SlackCompletion = std::function<boost::asio::awaitable<SlackOAuthCompleteResponse>(std::string state, std::string code)>;

    // The process's dispatcher, posting on the installed platform's notification centre, handing
    // sign-ins to the process's account session and finishing the chat-workspace authorisation
    // through the process's backend client.
    static URLDispatcher& shared();
    explicit URLDispatcher(std::shared_ptr<platform::NotificationCenter> notifications);
    ~URLDispatcher();

    SignInHandOver handOverSignIn;
    SlackCompletion completeSlackOAuth;
    // Sets both: sign-ins go to `session`, the authorisation is finished through `client`; the
    // process's, reached only when used, for each not given.
    void handTo(AuthService* session, APIClient* client);

    // The application was asked to open `urls`: each is dispatched in order.
    void open(const std::vector<std::string>& urls);
    Route dispatch(std::string_view url);

    static Route route(std::string_view url);

private:
    void handleAuthCallback(std::string_view url);
    void handleMCPConnectionComplete(std::string_view url);
    void handleSlackOAuthCallback(std::string_view url);
    std::shared_ptr<platform::NotificationCenter> notificationCenter() const;
    runtime::TaskScope& tasks();

    std::shared_ptr<platform::NotificationCenter> notifications_;
    std::unique_ptr<runtime::TaskScope> tasks_;
};

} // namespace nuvlo
