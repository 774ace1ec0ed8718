// The settings window's side of local tool servers: a registration is checked before anything is
// stored or sent, every other intent acts on a listed connection, and each action is answered with
// a snapshot and its result.
#include <algorithm>

#include "Services/APIClient/Connections/LocalServersAPI.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/LocalServerIntent.h"
#include "Settings/Connections/LocalServerSecretKey.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Connections/ConnectionsSettingsPane.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using LocalServerShell = ConnectionsSettingsPane;
using LocalServerModel = ConnectionsSettingsViewModel;

template <class... Visitors> struct LocalServerCases : Visitors... {
    using Visitors::operator()...;
};
template <class... Visitors> LocalServerCases(Visitors...) -> LocalServerCases<Visitors...>;

// The row as the backend has it now; a failure leaves everything, messages included, as it was.
boost::asio::awaitable<void> refreshLocalServerStatus(LocalServerModel& model, MCPConnection connection)
{
    try {
        auto id = connection.id;
        auto updated = co_await localServerStatus(model.client(), std::move(id));
        model.replaceConnection(std::move(updated));
    } catch (...) {
    }
}

} // namespace

void ConnectionsSettingsPane::wireLocalServerCallbacks(ReactConnectionsSettingsWebView& bridge)
{
    bridge.onLocalServerIntent = weakly([](LocalServerShell& self, const LocalServerIntent& intent) {
        self.handleLocalServerIntent(intent);
    });
}

std::optional<std::string> ConnectionsSettingsPane::validateLocalServerRegistration(
    const LocalServerRegistration& registration, const std::map<std::string, std::string>& secretValues)
{
    if (isBlank(registration.friendlyName))
        return "A name is required.";
    if (isBlank(registration.command))
        return "A command is required.";
    if (registration.companion && isBlank(registration.companion->command))
        return "The background program needs a command.";
    for (const auto& name : LocalServerSecretKey::names(registration)) {
        const auto value = secretValues.find(name);
        if (value == secretValues.end() || isBlank(value->second))
            return "A value for " + name + " is required.";
    }
    return std::nullopt;
}

void ConnectionsSettingsPane::handleLocalServerIntent(const LocalServerIntent& intent)
{
    using Intent = LocalServerIntent;
    using Row = MCPConnection;
    std::visit(LocalServerCases{
                   [this](const Intent::Register& request) {
                       if (!connectionsWebView)
                           return;
                       if (const auto message = validateLocalServerRegistration(request.registration, request.secretValues))
                           return connectionsWebView->sendIntentResult(request.requestId, "error", *message);
                       runLocalServerAction(request.requestId, [request](LocalServerModel& model) {
                           return model.registerLocalServer(request.registration, request.secretValues);
                       });
                   },
                   [this](const Intent::StartCompanion& request) {
                       runLocalServerAction(request.requestId, request.connectionId,
                                            [](LocalServerModel& model, Row row) { return model.startLocalServerCompanion(std::move(row)); });
                   },
                   [this](const Intent::StopCompanion& request) {
                       runLocalServerAction(request.requestId, request.connectionId,
                                            [](LocalServerModel& model, Row row) { return model.stopLocalServerCompanion(std::move(row)); });
                   },
                   [this](const Intent::SetStartWithNuvlo& request) {
                       runLocalServerAction(request.requestId, request.connectionId, [enabled = request.enabled](LocalServerModel& model, Row row) {
                           return model.setLocalServerCompanionStartWithNuvlo(std::move(row), enabled);
                       });
                   },
                   [this](const Intent::SaveSecrets& request) {
                       runLocalServerAction(request.requestId, request.connectionId, [secrets = request.secretValues](LocalServerModel& model, Row row) {
                           return model.saveLocalServerSecrets(std::move(row), secrets);
                       });
                   },
                   [this](const Intent::RefreshStatus& request) {
                       runLocalServerAction(request.requestId, request.connectionId, refreshLocalServerStatus);
                   },
                   [this](const Intent::Prepare& request) {
                       runLocalServerAction(request.requestId, request.connectionId,
                                            [](LocalServerModel& model, Row row) { return model.prepareLocalServer(std::move(row)); });
                   },
                   [this](const Intent::CancelPrepare& request) {
                       runLocalServerAction(request.requestId, request.connectionId,
                                            [](LocalServerModel& model, Row row) { return model.cancelPrepareLocalServer(std::move(row)); });
                   },
                   [this](const Intent::InstallRequirement& request) {
                       runLocalServerAction(request.requestId, request.connectionId,
                                            [name = request.name, command = request.command](LocalServerModel& model, Row row) {
                                                return model.installLocalServerRequirement(std::move(row), name, command);
                                            });
                   },
               },
               intent.value);
}

void ConnectionsSettingsPane::runLocalServerAction(const std::string& requestId, const std::string& connectionId,
                                                         LocalServerAction action)
{
    if (!connectionsWebView)
        return;
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    runLocalServerAction(requestId, [action = std::move(action), row = std::move(*row)](LocalServerModel& model) {
        return action(model, row);
    });
}

void ConnectionsSettingsPane::runLocalServerAction(const std::string& requestId, ConnectionsOperation action)
{
    if (connectionsWebView)
        startConnectionsOperation("local server", requestId, std::move(action), ConnectionsAnswer::statusMessage);
}

} // namespace nuvlo
