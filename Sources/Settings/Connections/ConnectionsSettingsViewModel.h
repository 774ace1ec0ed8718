// The connections pane's state and operations: the tool connections, starter servers, call log and
// Gmail mechanism as the backend last gave them, and every action on a connection (the sign-in
// flows, pasted tokens, local servers), each reporting in one error and one status text. Tokens and
// secret values go only to the token store. Knows nothing of the page. Main thread only; made with
// make(), and its tasks and observers hold it weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/GitHubDeviceFlowStartResponse.h"
#include "Models/LocalServerRegistration.h"
#include "Models/MCPCallLogEntry.h"
#include "Models/MCPConnection.h"
#include "Models/MCPStarterServer.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/LoadChangeOrder.h"

namespace boost::json {
class object;
}

namespace nuvlo {

class APIClient;
class MCPTokenStore;

// The code-host device code on show while its flow polls.
using GitHubDeviceFlowState = GitHubDeviceFlowStartResponse;

class ConnectionsSettingsViewModel : public std::enable_shared_from_this<ConnectionsSettingsViewModel> {
public:
    static constexpr std::int64_t callLogLimit = 50;
    // The user-defaults key of the host name that marks Gmail's hosted tool server, and its default.
    static constexpr const char* gmailHostedServerHostKey = "GmailHostedMCPServerHost";
    static constexpr const char* defaultGmailHostedServerHost = "gmailmcp.googleapis.com";

    struct State {
        std::vector<MCPConnection> connections;
        std::vector<MCPStarterServer> starterServers;
        std::vector<MCPCallLogEntry> callLogEntries;
        // "direct" or "mcp".
        std::string gmailTransport = "direct";
        bool gmailTransportPinnedByEnvironment = false;
        bool isLoading = false;
        bool isAddingConnection = false;
        bool isLoadingCallLog = false;
        std::optional<std::string> errorMessage;
        std::optional<std::string> statusMessage;
        // The connection whose browser sign-in is awaited.
        std::optional<std::string> pendingFlowFriendlyName;
        std::optional<GitHubDeviceFlowState> githubDeviceFlow;
        bool isPollingGitHubDeviceFlow = false;
    };

    // Observes the tool-connection completions on the installed platform's notification centre and
    // starts the first load. `tokens` must outlive the model.
    static std::shared_ptr<ConnectionsSettingsViewModel> make(APIClient& client, MCPTokenStore& tokens);
    ~ConnectionsSettingsViewModel();
    ConnectionsSettingsViewModel(const ConnectionsSettingsViewModel&) = delete;
    ConnectionsSettingsViewModel& operator=(const ConnectionsSettingsViewModel&) = delete;

    // Sent before every change of the state.
    runtime::EventSubject<> objectWillChange;
    const State& state() const { return state_; }
    APIClient& client() const { return client_; }
    MCPTokenStore& tokens() const { return tokens_; }

    // Starter servers, connections, call log and Gmail mechanism, side by side.
    boost::asio::awaitable<void> initialLoad();
    // Reads after the changes under way, and again when one begins meanwhile.
    boost::asio::awaitable<void> loadConnections();
    boost::asio::awaitable<void> loadCallLog();
    // As loadConnections.
    boost::asio::awaitable<void> loadGmailTransport();
    boost::asio::awaitable<void> setGmailTransport(std::string transport);
    // In the row of the same id, else appended.
    void replaceConnection(MCPConnection connection);
    boost::asio::awaitable<void> refreshTools(MCPConnection connection);

    // Browser sign-ins; they return once the browser was asked to open. A reconnect id signs that
    // connection in again.
    boost::asio::awaitable<void> startConnectionFlow(std::string serverUrl, std::string friendlyName,
                                                     std::optional<std::string> description,
                                                     std::optional<std::string> reconnectConnectionId);
    boost::asio::awaitable<void> startSlackConnectionFlow(std::string serverUrl, std::string friendlyName,
                                                          std::optional<std::string> description,
                                                          std::optional<std::string> reconnectConnectionId);
    // Forgets the awaited sign-in; the backend is not told.
    void cancelPendingOAuthFlow();
    // A completion notice's user info, as the URL callbacks post it.
    boost::asio::awaitable<void> handleConnectionCompleted(boost::json::object userInfo);

    // GitHub's device flow; returns once the flow has ended (connected, failed or cancelled).
    boost::asio::awaitable<void> startGitHubDeviceFlow(std::string serverUrl, std::string friendlyName,
                                                       std::optional<std::string> description,
                                                       std::optional<std::string> reconnectConnectionId);
    // Ends a running poll at once; the backend is not told.
    void cancelGitHubDeviceFlow();

    // Registers the server, then keeps the token (cleaned of "Bearer " and white space) under the
    // new connection's id; a token that cannot be kept removes the registration again.
    boost::asio::awaitable<void> registerManualTokenConnection(std::string serverUrl, std::string friendlyName,
                                                               std::optional<std::string> description, std::string bearerToken);
    boost::asio::awaitable<void> replaceManualToken(MCPConnection connection, std::string bearerToken);
    // By the connection's own sign-in; a pasted-token connection is told to replace its token.
    boost::asio::awaitable<void> reconnect(MCPConnection connection);
    // Also forgets its token and secret values.
    boost::asio::awaitable<void> deleteConnection(MCPConnection connection);
    boost::asio::awaitable<void> updateConnectionMetadata(MCPConnection connection, std::string friendlyName,
                                                          std::optional<std::string> description);
    boost::asio::awaitable<void> checkConnectionStatus(MCPConnection connection);
    boost::asio::awaitable<void> updatePolicy(MCPConnection connection, std::string toolName, std::string newPolicy);

    // Local tool servers. A registration's secret values go to the token store under the id the
    // client gives the new connection, before the backend hears of it, and go again if it fails.
    boost::asio::awaitable<void> registerLocalServer(LocalServerRegistration registration,
                                                     std::map<std::string, std::string> secretValues);
    boost::asio::awaitable<void> saveLocalServerSecrets(MCPConnection connection, std::map<std::string, std::string> secretValues);
    boost::asio::awaitable<void> startLocalServerCompanion(MCPConnection connection);
    boost::asio::awaitable<void> stopLocalServerCompanion(MCPConnection connection);
    boost::asio::awaitable<void> setLocalServerCompanionStartWithNuvlo(MCPConnection connection, bool enabled);
    boost::asio::awaitable<void> prepareLocalServer(MCPConnection connection);
    boost::asio::awaitable<void> cancelPrepareLocalServer(MCPConnection connection);
    // Only a requirement the row's install state offers, with its own command.
    boost::asio::awaitable<void> installLocalServerRequirement(MCPConnection connection, std::string name, std::string command);

    // The connection's own icon: an image address or a PNG data address, which the backend checks.
    boost::asio::awaitable<void> setConnectionIcon(MCPConnection connection, std::string source);
    boost::asio::awaitable<void> clearConnectionIcon(MCPConnection connection);

private:
    ConnectionsSettingsViewModel(APIClient& client, MCPTokenStore& tokens);

    template <class Change> void publish(Change change)
    {
        objectWillChange.send();
        change(state_);
    }
    void setMessages(std::optional<std::string> error, std::optional<std::string> status);
    void setError(std::string message);
    void setStatus(std::string message);
    void setAddingConnection(bool adding);

    void observeConnectionCompletions();
    // What either browser start answers that the sign-in needs.
    struct BrowserSignInStart {
        std::string state;
        std::string authorizationUrl;
    };
    // The steps both browser starts share. An answer without an https address fails with
    // `unusableAddressText`, or else as a response that could not be understood.
    boost::asio::awaitable<void> runBrowserSignIn(boost::asio::awaitable<BrowserSignInStart> starting, std::string friendlyName,
                                                  std::optional<std::string> reconnectConnectionId,
                                                  std::optional<std::string> unusableAddressText, std::string signInWording);
    // A registration whose token could not be kept; a failure is not reported.
    boost::asio::awaitable<void> removeUnusableConnection(std::string connectionId);
    // One local-server call: the answered row replaces its namesake, then the success text (built
    // from that row) or the failure prefix with ": " and the failure's text.
    using LocalServerSuccess = std::function<void(ConnectionsSettingsViewModel& model, const MCPConnection& answered)>;
    boost::asio::awaitable<void> runLocalServerCall(boost::asio::awaitable<MCPConnection> call, LocalServerSuccess success,
                                                    std::string failurePrefix);
    static boost::asio::awaitable<void> pollGitHubDeviceFlowUntilComplete(std::weak_ptr<ConnectionsSettingsViewModel> weak,
                                                                        std::string deviceCode, std::int64_t initialInterval,
                                                                        bool isReconnect);
    // Fills the awaited-sign-in slot after a successful start.
    void awaitSignIn(std::string friendlyName, std::optional<std::string> reconnectConnectionId, std::string signInState);
    boost::asio::awaitable<void> loadStarterServers();
    // Connections whose server is Gmail's hosted one, in list order.
    std::vector<MCPConnection> gmailConnections() const;
    // Opens `url` in the browser when it is an https address; false otherwise.
    static bool openInBrowser(const std::string& url);

    APIClient& client_;
    MCPTokenStore& tokens_;
    State state_;
    // Orders the loads of the rows and of the Gmail mechanism after the changes of either.
    LoadChangeOrder connectionsOrder_;
    runtime::Subscription connectionCompletedObserver_;
    // The awaited browser sign-in: the connection it reconnects (none for an add) and the "state"
    // the backend answered its start with, which only a completion of this start carries.
    std::optional<std::string> pendingReconnectConnectionId_;
    std::optional<std::string> pendingOAuthState_;
    // The running device-flow poll, alone in its scope.
    std::shared_ptr<runtime::TaskScope> deviceFlowTasks_;
    runtime::TaskScope tasks_{"ConnectionsSettingsViewModel"};
};

} // namespace nuvlo
