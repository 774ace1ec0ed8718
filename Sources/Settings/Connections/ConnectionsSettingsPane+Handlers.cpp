// The settings window's handlers of the connections pane's requests about tool connections: each
// runs one view-model operation in a task, then sends a snapshot and the request's result.
#include <algorithm>
#include <array>

#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"

#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Connections/ConnectionsSettingsPane.h"
#include "Support/TextChecks.h"

namespace nuvlo {

void ConnectionsSettingsPane::startConnectionsOperation(std::string name, const std::string& requestId,
                                                              ConnectionsOperation operation, ConnectionsAnswer answer)
{
    startTask(std::move(name), runConnectionsOperation(connectionsWebView, requestId, std::move(operation), answer));
}

boost::asio::awaitable<void> ConnectionsSettingsPane::runConnectionsOperation(
    std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId, ConnectionsOperation operation,
    ConnectionsAnswer answer)
{
    const auto model = connectionsViewModel;
    auto running = operation(*model);
    co_await std::move(running);
    answerConnectionsRequest(bridge, requestId, answer);
}

void ConnectionsSettingsPane::answerConnectionsRequest(const std::shared_ptr<ReactConnectionsSettingsWebView>& bridge,
                                                             const std::string& requestId, ConnectionsAnswer answer) const
{
    if (!bridge)
        return;
    const auto& state = connectionsViewModel->state();
    const auto error = state.errorMessage;
    if (connectionsWebView)
        connectionsWebView->sendSnapshot(*connectionsViewModel, *providerProfilesViewModel);
    if (error && answer != ConnectionsAnswer::alwaysSuccess)
        return bridge->sendIntentResult(requestId, "error", *error);
    bridge->sendIntentResult(requestId, "success",
                             answer == ConnectionsAnswer::statusMessage ? state.statusMessage : std::nullopt);
}

void ConnectionsSettingsPane::performConnectionsStartFlow(ConnectionsFlow flow, const std::string& requestId,
                                                                const std::string& serverUrl, const std::string& friendlyName,
                                                                const std::optional<std::string>& description)
{
    using Model = ConnectionsSettingsViewModel;
    static constexpr auto starts = std::array{&Model::startConnectionFlow, &Model::startSlackConnectionFlow,
                                              &Model::startGitHubDeviceFlow};
    const auto start = starts[std::size_t(flow)];
    startConnectionsOperation(
        "connections sign-in", requestId,
        [start, serverUrl, friendlyName, description](Model& model) {
            return (model.*start)(serverUrl, friendlyName, description, std::nullopt);
        },
        ConnectionsAnswer::statusMessage);
}

void ConnectionsSettingsPane::performConnectionsRefreshTools(const std::string& requestId, const std::string& connectionId)
{
    if (!connectionsWebView)
        return;
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    startConnectionsOperation(
        "connections tool refresh", requestId,
        [row = std::move(*row)](ConnectionsSettingsViewModel& model) { return model.refreshTools(row); },
        ConnectionsAnswer::statusMessage);
}

void ConnectionsSettingsPane::performConnectionsSetGmailTransport(const std::string& requestId, const std::string& transport)
{
    startConnectionsOperation(
        "connections Gmail mechanism", requestId,
        [transport](ConnectionsSettingsViewModel& model) { return model.setGmailTransport(transport); },
        ConnectionsAnswer::statusMessage);
}

void ConnectionsSettingsPane::performConnectionsRefreshCallLog(const std::string& requestId)
{
    // A call log that cannot be loaded is not reported.
    startConnectionsOperation(
        "connections call log", requestId, [](ConnectionsSettingsViewModel& model) { return model.loadCallLog(); },
        ConnectionsAnswer::alwaysSuccess);
}

void ConnectionsSettingsPane::performConnectionsDeleteConnection(const std::string& requestId, const std::string& connectionId)
{
    if (!connectionsWebView)
        return;
    if (!window())
        return connectionsWebView->sendIntentResult(requestId, "error", "The Settings window is unavailable.");
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    auto alert = platform::environment().alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::warning);
    alert->setMessageText("Remove " + row->friendlyName + "?");
    alert->setInformativeText("Nuvlo will no longer be able to use this connection's tools. You can add it again later.");
    alert->addButton("Remove");
    alert->addButton("Cancel");
    // The sheet is the window's: its close ends it.
    startTask("connections removal", confirmAndDeleteConnection(connectionsWebView, requestId, std::move(*row), std::move(alert)));
}

boost::asio::awaitable<void> ConnectionsSettingsPane::confirmAndDeleteConnection(std::shared_ptr<ReactConnectionsSettingsWebView> bridge,
    std::string requestId, MCPConnection connection, std::shared_ptr<platform::Alert> alert)
{
    auto sheet = alert->beginSheetModal(window());
    const auto response = co_await std::move(sheet);
    if (response != platform::firstButtonResponse) {
        bridge->sendIntentResult(requestId, "canceled");
        co_return;
    }
    const auto model = connectionsViewModel;
    auto removal = model->deleteConnection(std::move(connection));
    co_await std::move(removal);
    answerConnectionsRequest(bridge, requestId, ConnectionsAnswer::noMessage);
}

void ConnectionsSettingsPane::performConnectionsUpdateConnectionMetadata(const std::string& requestId, const std::string& connectionId,
    const std::string& friendlyName, const std::optional<std::string>& description)
{
    if (!connectionsWebView)
        return;
    if (isBlank(friendlyName))
        return connectionsWebView->sendIntentResult(requestId, "error", "A name is required.");
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    // The name goes as entered, blanks included.
    startConnectionsOperation("connections rename", requestId,
        [row = std::move(*row), friendlyName, description](ConnectionsSettingsViewModel& model) {
            return model.updateConnectionMetadata(row, friendlyName, description);
        }, ConnectionsAnswer::statusMessage);
}

void ConnectionsSettingsPane::performConnectionsCheckConnectionStatus(const std::string& requestId, const std::string& connectionId)
{
    if (!connectionsWebView)
        return;
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    startConnectionsOperation("connections status check", requestId,
        [row = std::move(*row)](ConnectionsSettingsViewModel& model) { return model.checkConnectionStatus(row); },
        ConnectionsAnswer::statusMessage);
}

void ConnectionsSettingsPane::performConnectionsUpdatePolicy(const std::string& requestId, const MCPConnection& connection,
                                                                   const std::string& toolName, const std::string& policy)
{
    startConnectionsOperation("connections tool policy", requestId,
        [connection, toolName, policy](ConnectionsSettingsViewModel& model) { return model.updatePolicy(connection, toolName, policy); },
        ConnectionsAnswer::noMessage);
}

void ConnectionsSettingsPane::performConnectionsRegisterManualToken(const std::string& requestId, const std::string& serverUrl,
    const std::string& friendlyName, const std::optional<std::string>& description, const std::string& bearerToken)
{
    startConnectionsOperation("connections pasted token", requestId,
        [serverUrl, friendlyName, description, bearerToken](ConnectionsSettingsViewModel& model) {
            return model.registerManualTokenConnection(serverUrl, friendlyName, description, bearerToken);
        }, ConnectionsAnswer::statusMessage);
}

} // namespace nuvlo
