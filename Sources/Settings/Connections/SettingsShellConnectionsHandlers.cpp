// The settings window's handlers of the connections pane's requests about tool connections: each
// runs one view-model operation in a task, then sends a snapshot and the request's result.
#include <algorithm>
#include <array>

#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

namespace {

constexpr const char* connectionsRowGone = "That connection no longer exists.";

} // namespace

std::optional<MCPConnection> SettingsShellWindowController::findConnectionsRow(const std::string& connectionId) const
{
    const auto& rows = connectionsViewModel->state().connections;
    const auto found = std::ranges::find(rows, connectionId, &MCPConnection::id);
    if (found == rows.end())
        return std::nullopt;
    return *found;
}

void SettingsShellWindowController::startConnectionsOperation(std::string name, const std::string& requestId,
                                                              ConnectionsOperation operation, ConnectionsAnswer answer)
{
    startTask(std::move(name), runConnectionsOperation(connectionsWebView, requestId, std::move(operation), answer));
}

boost::asio::awaitable<void> SettingsShellWindowController::runConnectionsOperation(
    std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId, ConnectionsOperation operation,
    ConnectionsAnswer answer)
{
    const auto model = connectionsViewModel;
    auto running = operation(*model);
    co_await std::move(running);
    answerConnectionsRequest(bridge, requestId, answer);
}

void SettingsShellWindowController::answerConnectionsRequest(const std::shared_ptr<ReactConnectionsSettingsWebView>& bridge,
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

void SettingsShellWindowController::performConnectionsStartFlow(ConnectionsFlow flow, const std::string& requestId,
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

void SettingsShellWindowController::performConnectionsRefreshTools(const std::string& requestId, const std::string& connectionId)
{
    if (!connectionsWebView)
        return;
    auto row = findConnectionsRow(connectionId);
    if (!row)
        return connectionsWebView->sendIntentResult(requestId, "error", connectionsRowGone);
    startConnectionsOperation(
        "connections tool refresh", requestId,
        [row = std::move(*row)](ConnectionsSettingsViewModel& model) { return model.refreshTools(row); },
        ConnectionsAnswer::statusMessage);
}

void SettingsShellWindowController::performConnectionsSetGmailTransport(const std::string& requestId, const std::string& transport)
{
    startConnectionsOperation(
        "connections Gmail mechanism", requestId,
        [transport](ConnectionsSettingsViewModel& model) { return model.setGmailTransport(transport); },
        ConnectionsAnswer::statusMessage);
}

void SettingsShellWindowController::performConnectionsRefreshCallLog(const std::string& requestId)
{
    // A call log that cannot be loaded is not reported.
    startConnectionsOperation(
        "connections call log", requestId, [](ConnectionsSettingsViewModel& model) { return model.loadCallLog(); },
        ConnectionsAnswer::alwaysSuccess);
}

} // namespace nuvlo
