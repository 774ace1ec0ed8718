// The settings window's wiring of the connections pane: every request of the page to its check
// and handler, the load that answers the ready message, and the view models' changes as debounced
// snapshots. A check that refuses a request answers at once, before any task starts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/LocalServerRegistration.h"
#include "Models/MCPConnection.h"
#include "Models/ProviderProfileSummary.h"
#include "Models/ProviderProfileWorkspaceGrantSummary.h"
#include "Platform/Alert.h"
#include "Platform/Runtime/Subscription.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ConnectionsSettingsViewModel;
class ProviderProfilesViewModel;
class ReactConnectionsSettingsWebView;
struct LocalServerIntent;
struct ProviderProfileConfigurationRequest;
struct WorkspaceGrantCreateRequest;
struct WorkspaceGrantUpdateRequest;

class ConnectionsSettingsPane final : public SettingsPaneOf<ConnectionsSettingsPane> {
public:
    explicit ConnectionsSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The provider-profile, workspace-grant, reconnect and token requests, with
    // the request's values as the page sent them. Each checks them against the rows the view models
    // hold (fields, look-ups, revisions) and answers through the pane's bridge: a refused request
    // with one "error" intent result, a change with a snapshot and then its intent result. Nothing
    // is answered while the pane has no bridge.
    static std::optional<std::string> validateProviderProfileFields(const std::string& displayName,
                                                                    const std::vector<std::string>& launchArgv);
    static std::optional<std::string> validateWorkspaceGrantFields(const std::string& workspaceLabel);
    void performConnectionsCreateProviderProfile(const std::string& requestId, ProviderProfileConfigurationRequest configuration);
    void performConnectionsUpdateProviderProfile(const std::string& requestId, const std::string& profileId,
                                                 std::int64_t expectedRevision, ProviderProfileConfigurationRequest configuration);
    void performConnectionsSetProviderProfileEnabled(const std::string& requestId, const std::string& profileId,
                                                     std::int64_t expectedRevision, bool enabled);
    // Asks first, on a sheet of the settings window.
    void performConnectionsRemoveProviderProfile(const std::string& requestId, const std::string& profileId,
                                                 std::int64_t expectedRevision);
    void performConnectionsLoadProviderProfileConfiguration(const std::string& requestId, const std::string& profileId);
    // Only a folder chosen here for that profile can be granted.
    void performConnectionsChooseWorkspaceFolder(const std::string& requestId, const std::string& profileId);
    void performConnectionsCreateWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                WorkspaceGrantCreateRequest request);
    // `request` carries the revision the page saw.
    void performConnectionsUpdateWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                const std::string& grantId, WorkspaceGrantUpdateRequest request);
    // Asks first, on a sheet of the settings window.
    void performConnectionsRevokeWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                const std::string& grantId, std::int64_t expectedRevision);
    void performConnectionsReconnect(const std::string& requestId, const std::string& connectionId);
    void performConnectionsReplaceToken(const std::string& requestId, const std::string& connectionId,
                                        const std::string& bearerToken);

private:
    // A request that reaches its view-model operation is answered, once the
    // operation has ended, by a snapshot and then its result.
    enum class ConnectionsFlow { oauth, slack, gitHubDevice };
    // What a "success" answer carries: the status text, nothing, or (the call log) success always.
    enum class ConnectionsAnswer { statusMessage, noMessage, alwaysSuccess };
    using ConnectionsOperation = std::function<boost::asio::awaitable<void>(ConnectionsSettingsViewModel&)>;
    boost::asio::awaitable<void> loadConnectionsSettingsAndSendInit();
    void observeConnectionsChanges();
    void wireConnectionFlowCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireConnectionRowCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireProviderProfileCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireConnectionReconnectCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireConnectionIconCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireLocalServerCallbacks(ReactConnectionsSettingsWebView& bridge);
    // Runs `operation` in a task holding the window, then answers through the bridge set now.
    void startConnectionsOperation(std::string name, const std::string& requestId, ConnectionsOperation operation,
                                   ConnectionsAnswer answer);
    boost::asio::awaitable<void> runConnectionsOperation(std::shared_ptr<ReactConnectionsSettingsWebView> bridge,
                                                         std::string requestId, ConnectionsOperation operation,
                                                         ConnectionsAnswer answer);
    // The snapshot through the bridge set now, then the result through `bridge`; nothing without `bridge`.
    void answerConnectionsRequest(const std::shared_ptr<ReactConnectionsSettingsWebView>& bridge, const std::string& requestId,
                                  ConnectionsAnswer answer) const;
    void performConnectionsStartFlow(ConnectionsFlow flow, const std::string& requestId, const std::string& serverUrl,
                                     const std::string& friendlyName, const std::optional<std::string>& description);
    void performConnectionsRefreshTools(const std::string& requestId, const std::string& connectionId);
    void performConnectionsCheckConnectionStatus(const std::string& requestId, const std::string& connectionId);
    void performConnectionsUpdateConnectionMetadata(const std::string& requestId, const std::string& connectionId,
                                                    const std::string& friendlyName, const std::optional<std::string>& description);
    void performConnectionsUpdatePolicy(const std::string& requestId, const MCPConnection& connection, const std::string& toolName,
                                        const std::string& policy);
    void performConnectionsRegisterManualToken(const std::string& requestId, const std::string& serverUrl,
                                               const std::string& friendlyName, const std::optional<std::string>& description,
                                               const std::string& bearerToken);
    // Asks first, on a sheet of the settings window.
    void performConnectionsDeleteConnection(const std::string& requestId, const std::string& connectionId);
    boost::asio::awaitable<void> confirmAndDeleteConnection(std::shared_ptr<ReactConnectionsSettingsWebView> bridge,
                                                            std::string requestId, MCPConnection connection,
                                                            std::shared_ptr<platform::Alert> alert);
    void performConnectionsSetGmailTransport(const std::string& requestId, const std::string& transport);
    void performConnectionsRefreshCallLog(const std::string& requestId);
    void cancelConnectionsFlow(const std::string& requestId, void (ConnectionsSettingsViewModel::*cancel)());
    void performConnectionsSetIcon(const std::string& requestId, const std::string& connectionId, const std::string& source);
    void performConnectionsChooseIconFile(const std::string& requestId, const std::string& connectionId);
    void performConnectionsClearIcon(const std::string& requestId, const std::string& connectionId);
    boost::asio::awaitable<void> encodeAndSetConnectionIcon(std::string requestId, MCPConnection connection, std::string file);
    // The local-server requests.
    using LocalServerAction = std::function<boost::asio::awaitable<void>(ConnectionsSettingsViewModel&, MCPConnection)>;
    void handleLocalServerIntent(const LocalServerIntent& intent);
    void runLocalServerAction(const std::string& requestId, const std::string& connectionId, LocalServerAction action);
    void runLocalServerAction(const std::string& requestId, ConnectionsOperation action);
    static std::optional<std::string> validateLocalServerRegistration(const LocalServerRegistration& registration,
                                                                      const std::map<std::string, std::string>& secretValues);

    // The provider-profile and reconnect requests.
    // The profile (and grant) of a request, as listed; none after answering the request's error.
    std::optional<ProviderProfileSummary> connectionsProfileForRequest(const ReactConnectionsSettingsWebView& bridge,
                                                                        const std::string& requestId, const std::string& profileId,
                                                                        std::optional<std::int64_t> expectedRevision) const;
    // The label check first, then the profile.
    std::optional<ProviderProfileSummary> connectionsGrantProfileForRequest(const ReactConnectionsSettingsWebView& bridge,
                                                                             const std::string& requestId, const std::string& profileId,
                                                                             const std::string& workspaceLabel) const;
    std::optional<ProviderProfileWorkspaceGrantSummary> connectionsGrantForRequest(const ReactConnectionsSettingsWebView& bridge,
                                                                                   const std::string& requestId,
                                                                                   const ProviderProfileSummary& profile,
                                                                                   const std::string& grantId,
                                                                                   std::int64_t expectedRevision) const;
    std::optional<MCPConnection> connectionsRowForRequest(const ReactConnectionsSettingsWebView& bridge, const std::string& requestId,
                                                          const std::string& connectionId) const;
    // Runs `change`, then a snapshot and the result: "success" with the status text when
    // `successCarriesMessage`, "error" with the error text.
    boost::asio::awaitable<void> runProviderProfileChange(std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId,
                                                          boost::asio::awaitable<bool> change, bool successCarriesMessage);
    // Asks on a sheet; the change only after the first button.
    boost::asio::awaitable<void> confirmProviderProfileChange(std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId,
                                                              std::shared_ptr<platform::Alert> alert,
                                                              std::function<boost::asio::awaitable<bool>()> change);
    void answerChosenWorkspaceFolder(const std::string& requestId, const std::string& profileId, platform::ModalResponse response,
                                     const std::vector<std::string>& urls);
    // Runs `action` on the connections view model, then a snapshot and its outcome.
    boost::asio::awaitable<void> runConnectionsAction(std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId,
                                                      boost::asio::awaitable<void> action);

    std::shared_ptr<ReactConnectionsSettingsWebView> connectionsWebView;
    std::shared_ptr<ConnectionsSettingsViewModel> connectionsViewModel;
    std::shared_ptr<ProviderProfilesViewModel> providerProfilesViewModel;
    std::int64_t connectionsLoadGeneration = 0;
    runtime::Subscription connectionsObserverCancellable;
    runtime::Subscription providerProfilesObserverCancellable;
    // The canonical folders the folder panel gave for each profile in this window: the only ones a
    // workspace grant may name.
    std::map<std::string, std::set<std::string>> connectionsChosenWorkspaceRoots;
};

} // namespace nuvlo
