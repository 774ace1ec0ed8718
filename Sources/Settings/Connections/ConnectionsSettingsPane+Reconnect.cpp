// The settings window's side of the connections pane's reconnect and token-replacement requests:
// the row looked up as listed, then the view model's operation, a snapshot and the outcome.
#include <utility>

#include "Services/Connections/ConnectionTokenConnector.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Connections/ConnectionsSettingsPane.h"

namespace nuvlo {

std::optional<MCPConnection> ConnectionsSettingsPane::connectionsRowForRequest(const ReactConnectionsSettingsWebView& bridge,
                                                                                   const std::string& requestId,
                                                                                   const std::string& connectionId) const
{
    for (const auto& row : connectionsViewModel->state().connections)
        if (row.id == connectionId)
            return row;
    bridge.sendIntentResult(requestId, "error", "That connection no longer exists.");
    return std::nullopt;
}

boost::asio::awaitable<void> ConnectionsSettingsPane::runConnectionsAction(std::shared_ptr<ReactConnectionsSettingsWebView> bridge,
                                                                                std::string requestId, boost::asio::awaitable<void> action)
{
    const auto viewModel = connectionsViewModel;
    co_await std::move(action);
    answerConnectionsRequest(bridge, requestId, ConnectionsAnswer::statusMessage);
}

void ConnectionsSettingsPane::performConnectionsReconnect(const std::string& requestId, const std::string& connectionId)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    auto row = connectionsRowForRequest(*bridge, requestId, connectionId);
    if (!row)
        return;
    startTask("connection reconnect", runConnectionsAction(bridge, requestId, connectionsViewModel->reconnect(std::move(*row))));
}

void ConnectionsSettingsPane::performConnectionsReplaceToken(const std::string& requestId, const std::string& connectionId,
                                                                  const std::string& bearerToken)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    // Blank once cleaned as it will be stored ("Bearer " and white space off), before the look-up.
    if (ConnectionTokenConnector::cleanedToken(bearerToken).empty()) {
        bridge->sendIntentResult(requestId, "error", "A bearer token is required.");
        return;
    }
    auto row = connectionsRowForRequest(*bridge, requestId, connectionId);
    if (!row)
        return;
    if (row->authKind && *row->authKind != "manual_token") {
        bridge->sendIntentResult(requestId, "error", row->friendlyName + " signs in through its provider. Use Reconnect instead.");
        return;
    }
    startTask("connection token replacement",
              runConnectionsAction(bridge, requestId, connectionsViewModel->replaceManualToken(std::move(*row), bearerToken)));
}

} // namespace nuvlo
