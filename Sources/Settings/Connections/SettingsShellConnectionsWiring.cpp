// The settings window's wiring of the connections pane: every request of the page to its check
// and handler, the load that answers the ready message, and the view models' changes as debounced
// snapshots. A check that refuses a request answers at once, before any task starts.
#include <algorithm>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/url/parse.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ExternalURLValidation.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Connections/StartFlowValidation.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/WebView/PageChangeDebounce.h"

namespace nuvlo {

namespace {

using ConnectionsShell = SettingsShellWindowController;
using ConnectionsText = const std::string&;
using ConnectionsOptionalText = const std::optional<std::string>&;

constexpr runtime::Duration connectionsSnapshotDebounce = std::chrono::milliseconds(150);

} // namespace

void SettingsShellWindowController::wireConnectionsSettingsWebView(const std::shared_ptr<ReactConnectionsSettingsWebView>& bridge)
{
    bridge->onReady = weakly([](ConnectionsShell& self) {
        self.startTask("connections load", self.loadConnectionsSettingsAndSendInit());
    });
    wireConnectionFlowCallbacks(*bridge);
    wireConnectionRowCallbacks(*bridge);
    wireConnectionIconCallbacks(*bridge);
    wireLocalServerCallbacks(*bridge);
    // A malformed request gets no answer and no log line.
    bridge->onMalformedIntent = [](const std::string&) {};
    observeConnectionsChanges();
}

void SettingsShellWindowController::wireConnectionFlowCallbacks(ReactConnectionsSettingsWebView& bridge)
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

void SettingsShellWindowController::cancelConnectionsFlow(const std::string& requestId,
                                                          void (ConnectionsSettingsViewModel::*cancel)())
{
    if (!connectionsWebView)
        return;
    ((*connectionsViewModel).*cancel)();
    connectionsWebView->sendSnapshot(*connectionsViewModel, *providerProfilesViewModel);
    connectionsWebView->sendIntentResult(requestId, "success");
}

void SettingsShellWindowController::wireConnectionRowCallbacks(ReactConnectionsSettingsWebView& bridge)
{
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

void SettingsShellWindowController::observeConnectionsChanges()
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

boost::asio::awaitable<void> SettingsShellWindowController::loadConnectionsSettingsAndSendInit()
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
