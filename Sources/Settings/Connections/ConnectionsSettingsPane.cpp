#include "Settings/Connections/ConnectionsSettingsPane.h"

#include <algorithm>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/url/parse.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Services/Connections/ConnectionTokenConnector.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ExternalURLValidation.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Connections/StartFlowValidation.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/WebView/PageChangeDebounce.h"

namespace nuvlo {

namespace {

using ConnectionsShell = ConnectionsSettingsPane;
using ConnectionsText = const std::string&;
using ConnectionsOptionalText = const std::optional<std::string>&;

constexpr runtime::Duration connectionsSnapshotDebounce = std::chrono::milliseconds(150);

} // namespace

ConnectionsSettingsPane::ConnectionsSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , connectionsViewModel(ConnectionsSettingsViewModel::make(client_, MCPTokenStore::shared()))
    , providerProfilesViewModel(ProviderProfilesViewModel::make(client_))
{
}

void ConnectionsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    connectionsWebView = SettingsPaneBridge::make<ReactConnectionsSettingsWebView>(webView);
    const auto& bridge = connectionsWebView;
    bridge->onReady = weakly([](ConnectionsShell& self) {
        self.startTask("connections load", self.loadConnectionsSettingsAndSendInit());
    });
    wireConnectionFlowCallbacks(*bridge);
    wireConnectionRowCallbacks(*bridge);
    wireProviderProfileCallbacks(*bridge);
    wireConnectionReconnectCallbacks(*bridge);
    wireConnectionIconCallbacks(*bridge);
    wireLocalServerCallbacks(*bridge);
    // A malformed request gets no answer and no log line.
    bridge->onMalformedIntent = [](const std::string&) {};
    observeConnectionsChanges();
}

void ConnectionsSettingsPane::detach()
{
    detachBridge(connectionsWebView);
    connectionsObserverCancellable.cancel();
    providerProfilesObserverCancellable.cancel();
}

void ConnectionsSettingsPane::wireConnectionFlowCallbacks(ReactConnectionsSettingsWebView& bridge)
{
    const auto startFlow = [this](ConnectionsFlow flow) {
        return weakly([flow](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText serverUrl,
                             ConnectionsText friendlyName, ConnectionsOptionalText description) {
            if (!self.connectionsWebView)
                return;
            if (const auto message = validateStartFlowFields(serverUrl, friendlyName))
                return self.connectionsWebView->sendIntentResult(requestId, "error", *message);
            self.performConnectionsStartFlow(flow, requestId, serverUrl, friendlyName, description);
        });
    };
    bridge.onRequestStartOAuth = startFlow(ConnectionsFlow::oauth);
    bridge.onRequestStartSlackOAuth = startFlow(ConnectionsFlow::slack);
    bridge.onRequestStartGitHubDeviceFlow = startFlow(ConnectionsFlow::gitHubDevice);
    bridge.onRequestRegisterManualToken = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText serverUrl,
                                                    ConnectionsText friendlyName, ConnectionsOptionalText description,
                                                    ConnectionsText bearerToken) {
        if (!self.connectionsWebView)
            return;
        if (const auto message = validateStartFlowFields(serverUrl, friendlyName))
            return self.connectionsWebView->sendIntentResult(requestId, "error", *message);
        // Tested as the view model cleans a pasted token, so "Bearer " alone is no token either.
        if (ConnectionTokenConnector::cleanedToken(bearerToken).empty())
            return self.connectionsWebView->sendIntentResult(requestId, "error", "A bearer token is required.");
        self.performConnectionsRegisterManualToken(requestId, serverUrl, friendlyName, description, bearerToken);
    });
    bridge.onRequestCancelGitHubDeviceFlow = weakly([](ConnectionsShell& self, ConnectionsText requestId) {
        self.cancelConnectionsFlow(requestId, &ConnectionsSettingsViewModel::cancelGitHubDeviceFlow);
    });
    bridge.onRequestCancelPendingOAuthFlow = weakly([](ConnectionsShell& self, ConnectionsText requestId) {
        self.cancelConnectionsFlow(requestId, &ConnectionsSettingsViewModel::cancelPendingOAuthFlow);
    });
    bridge.onRequestOpenExternalUrl = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText url) {
        const auto& pane = self.connectionsWebView;
        if (!pane)
            return;
        if (const auto message = validateExternalUrl(url))
            return pane->sendIntentResult(requestId, "error", *message);
        if (!boost::urls::parse_absolute_uri(url))
            return pane->sendIntentResult(requestId, "error", "Invalid URL.");
        // Whether the browser opened it is not known here.
        platform::environment().workspace->openURL(url);
        pane->sendIntentResult(requestId, "success");
    });
}

void ConnectionsSettingsPane::cancelConnectionsFlow(const std::string& requestId,
                                                          void (ConnectionsSettingsViewModel::*cancel)())
{
    if (!connectionsWebView)
        return;
    ((*connectionsViewModel).*cancel)();
    connectionsWebView->sendSnapshot(*connectionsViewModel, *providerProfilesViewModel);
    connectionsWebView->sendIntentResult(requestId, "success");
}

void ConnectionsSettingsPane::wireConnectionRowCallbacks(ReactConnectionsSettingsWebView& bridge)
{
    bridge.onRequestDeleteConnection = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText connectionId) {
        self.performConnectionsDeleteConnection(requestId, connectionId);
    });
    bridge.onRequestCheckConnectionStatus = weakly([](ConnectionsShell& self, ConnectionsText requestId,
                                                      ConnectionsText connectionId) {
        self.performConnectionsCheckConnectionStatus(requestId, connectionId);
    });
    bridge.onRequestUpdateConnectionMetadata = weakly([](ConnectionsShell& self, ConnectionsText requestId,
                                                         ConnectionsText connectionId, ConnectionsText friendlyName,
                                                         ConnectionsOptionalText description) {
        self.performConnectionsUpdateConnectionMetadata(requestId, connectionId, friendlyName, description);
    });
    bridge.onRequestUpdatePolicy = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText connectionId,
                                             ConnectionsText toolName, ConnectionsText policy) {
        if (!self.connectionsWebView)
            return;
        if (auto row = self.connectionsRowForRequest(*self.connectionsWebView, requestId, connectionId))
            self.performConnectionsUpdatePolicy(requestId, *row, toolName, policy);
    });
    bridge.onRequestRefreshTools = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText connectionId) {
        self.performConnectionsRefreshTools(requestId, connectionId);
    });
    bridge.onRequestRefreshCallLog = weakly([](ConnectionsShell& self, ConnectionsText requestId) {
        if (self.connectionsWebView)
            self.performConnectionsRefreshCallLog(requestId);
    });
    bridge.onRequestSetGmailTransport = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText transport) {
        if (!self.connectionsWebView)
            return;
        if (transport != "direct" && transport != "mcp")
            return self.connectionsWebView->sendIntentResult(requestId, "error", "Unknown Gmail connection mechanism.");
        self.performConnectionsSetGmailTransport(requestId, transport);
    });
}

void ConnectionsSettingsPane::wireProviderProfileCallbacks(ReactConnectionsSettingsWebView& bridge)
{
    using TextList = const std::vector<std::string>&;
    const auto configuration = [](ConnectionsText displayName, TextList launchArgv, TextList allowlist, ConnectionsOptionalText methodId,
                                  ConnectionsOptionalText description, TextList hints) {
        return ProviderProfileConfigurationRequest{.displayName = displayName,
                                                   .launchArgv = launchArgv,
                                                   .environmentAllowlist = allowlist,
                                                   .authenticationMethodId = methodId,
                                                   .description = description,
                                                   .routingHints = hints};
    };
    bridge.onRequestCreateProviderProfile = weakly([configuration](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText displayName,
                                                                   TextList launchArgv, TextList allowlist, ConnectionsOptionalText methodId,
                                                                   ConnectionsOptionalText description, TextList hints) {
        self.performConnectionsCreateProviderProfile(requestId, configuration(displayName, launchArgv, allowlist, methodId, description, hints));
    });
    bridge.onRequestUpdateProviderProfile = weakly([configuration](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId,
                                                                   std::int64_t revision, ConnectionsText displayName, TextList launchArgv,
                                                                   TextList allowlist, ConnectionsOptionalText methodId,
                                                                   ConnectionsOptionalText description, TextList hints) {
        self.performConnectionsUpdateProviderProfile(requestId, profileId, revision,
                                                     configuration(displayName, launchArgv, allowlist, methodId, description, hints));
    });
    bridge.onRequestSetProviderProfileEnabled = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId,
                                                          std::int64_t revision, bool enabled) {
        self.performConnectionsSetProviderProfileEnabled(requestId, profileId, revision, enabled);
    });
    bridge.onRequestRemoveProviderProfile = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId,
                                                      std::int64_t revision) {
        self.performConnectionsRemoveProviderProfile(requestId, profileId, revision);
    });
    bridge.onRequestLoadProviderProfileConfiguration = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId) {
        self.performConnectionsLoadProviderProfileConfiguration(requestId, profileId);
    });
    bridge.onRequestChooseWorkspaceFolder = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId) {
        self.performConnectionsChooseWorkspaceFolder(requestId, profileId);
    });
    bridge.onRequestCreateWorkspaceGrant = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId,
                                                     ConnectionsText root, ConnectionsText label, ConnectionsOptionalText description,
                                                     TextList hints) {
        self.performConnectionsCreateWorkspaceGrant(
            requestId, profileId,
            WorkspaceGrantCreateRequest{.canonicalWorkspaceRoot = root, .workspaceLabel = label, .description = description, .routingHints = hints});
    });
    bridge.onRequestUpdateWorkspaceGrant = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId,
                                                     ConnectionsText grantId, std::int64_t revision, ConnectionsText label,
                                                     ConnectionsOptionalText description, TextList hints) {
        self.performConnectionsUpdateWorkspaceGrant(
            requestId, profileId, grantId,
            WorkspaceGrantUpdateRequest{.expectedRevision = revision, .workspaceLabel = label, .description = description, .routingHints = hints});
    });
    bridge.onRequestRevokeWorkspaceGrant = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText profileId,
                                                     ConnectionsText grantId, std::int64_t revision) {
        self.performConnectionsRevokeWorkspaceGrant(requestId, profileId, grantId, revision);
    });
}

void ConnectionsSettingsPane::wireConnectionReconnectCallbacks(ReactConnectionsSettingsWebView& bridge)
{
    bridge.onRequestReconnectConnection = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText connectionId) {
        self.performConnectionsReconnect(requestId, connectionId);
    });
    bridge.onRequestReplaceConnectionToken = weakly([](ConnectionsShell& self, ConnectionsText requestId, ConnectionsText connectionId,
                                                       ConnectionsText bearerToken) {
        self.performConnectionsReplaceToken(requestId, connectionId, bearerToken);
    });
}

void ConnectionsSettingsPane::observeConnectionsChanges()
{
    // Either view model's change sends the state of both.
    const auto send = weakly([](ConnectionsShell& self) {
        if (self.connectionsWebView)
            self.connectionsWebView->sendSnapshot(*self.connectionsViewModel, *self.providerProfilesViewModel);
    });
    auto connections = std::make_shared<PageChangeDebounce>(connectionsSnapshotDebounce, send);
    auto profiles = std::make_shared<PageChangeDebounce>(connectionsSnapshotDebounce, send);
    connectionsObserverCancellable = connectionsViewModel->objectWillChange.subscribe([connections] { connections->signal(); });
    providerProfilesObserverCancellable = providerProfilesViewModel->objectWillChange.subscribe([profiles] { profiles->signal(); });
}

boost::asio::awaitable<void> ConnectionsSettingsPane::loadConnectionsSettingsAndSendInit()
{
    using namespace boost::asio::experimental::awaitable_operators;
    const auto generation = ++connectionsLoadGeneration;
    const auto connections = connectionsViewModel;
    const auto profiles = providerProfilesViewModel;
    auto connectionsLoad = connections->initialLoad();
    auto profilesLoad = profiles->loadProfiles();
    co_await (std::move(connectionsLoad) && std::move(profilesLoad));
    // A newer load sends its own init; failed loads still send theirs, with their texts.
    if (generation == connectionsLoadGeneration && connectionsWebView)
        connectionsWebView->sendInit(*connections, *profiles);
}

} // namespace nuvlo
