// The connections pane's state as the page reads it, built afresh from both view models at each
// send; nothing is sorted, merged or cached, and absent values are null.
#include <boost/json/array.hpp>

#include "Models/ProviderProfileConfiguration.h"
#include "Platform/JSON/ValueOrNull.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/LocalServerPayload.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo {

namespace {

using json::valueOrNull;

boost::json::array connectionsTexts(const std::vector<std::string>& texts)
{
    return boost::json::array(texts.begin(), texts.end());
}

template <class Row, class Payload> boost::json::array connectionsRows(const std::vector<Row>& rows, Payload payload)
{
    boost::json::array array;
    for (const auto& row : rows)
        array.push_back(payload(row));
    return array;
}

boost::json::object starterServerPayload(const MCPStarterServer& server)
{
    return {{"id", server.id}, {"friendlyName", server.friendlyName}, {"serverUrl", server.serverUrl}, {"description", server.description}};
}

boost::json::object toolPayload(const MCPConnectionTool& tool)
{
    return {{"name", tool.name}, {"description", valueOrNull(tool.description)}, {"isReadOnlyHint", tool.isReadOnlyHint}, {"policy", tool.policy}};
}

boost::json::object connectionPayload(const MCPConnection& connection, MCPTokenStore& tokens)
{
    const auto isSecretSaved = [&tokens](const std::string& key) {
        const auto entry = tokens.entry(key);
        return entry && entry->access;
    };
    return {{"id", connection.id},
            {"friendlyName", connection.friendlyName},
            {"description", valueOrNull(connection.description)},
            {"serverUrl", connection.serverUrl},
            {"enabled", connection.enabled},
            {"registeredAt", connection.registeredAt},
            {"lastToolRefreshAt", valueOrNull(connection.lastToolRefreshAt)},
            {"lastConnectionCheckAt", valueOrNull(connection.lastConnectionCheckAt)},
            {"lastSuccessfulUseAt", valueOrNull(connection.lastSuccessfulUseAt)},
            {"lastConnectionStatus", valueOrNull(connection.lastConnectionStatus)},
            {"lastConnectionStatusMessage", valueOrNull(connection.lastConnectionStatusMessage)},
            {"serverName", valueOrNull(connection.serverName)},
            {"serverInstructions", valueOrNull(connection.serverInstructions)},
            {"authKind", connection.authKind.value_or("manual_token")},
            {"serverIconDataUrl", valueOrNull(connection.serverIconDataUrl)},
            {"customIconDataUrl", valueOrNull(connection.customIconDataUrl)},
            {"localServer", LocalServerPayload::payload(connection.localServer, connection.id, isSecretSaved)},
            {"tools", connectionsRows(connection.tools, toolPayload)}};
}

boost::json::object callLogEntryPayload(const MCPCallLogEntry& entry)
{
    return {{"id", entry.id},
            {"connectionId", entry.connectionId},
            {"serverUrl", entry.serverUrl},
            {"toolName", entry.toolName},
            {"resultClassification", entry.resultClassification},
            {"errorKind", valueOrNull(entry.errorKind)},
            {"errorMessage", valueOrNull(entry.errorMessage)},
            {"contentPreview", valueOrNull(entry.contentPreview)},
            {"startedAt", entry.startedAt},
            {"completedAt", valueOrNull(entry.completedAt)}};
}

boost::json::value deviceFlowPayload(const std::optional<GitHubDeviceFlowState>& flow)
{
    if (!flow)
        return nullptr;
    return boost::json::object{{"deviceCode", flow->deviceCode},
                               {"userCode", flow->userCode},
                               {"verificationUri", flow->verificationUri},
                               {"expiresIn", flow->expiresIn},
                               {"interval", flow->interval},
                               {"requestedScopes", connectionsTexts(flow->requestedScopes)}};
}

boost::json::object workspaceGrantPayload(const ProviderProfileWorkspaceGrantSummary& grant)
{
    return {{"id", grant.id},
            {"canonicalWorkspaceRoot", grant.canonicalWorkspaceRoot},
            {"status", grant.status},
            {"workspaceLabel", grant.workspaceLabel},
            {"description", valueOrNull(grant.description)},
            {"routingHints", connectionsTexts(grant.routingHints)},
            {"revision", grant.revision}};
}

boost::json::object providerProfileSummaryPayload(const ProviderProfileSummary& profile)
{
    return {{"id", profile.id},
            {"displayName", profile.displayName},
            {"status", profile.status},
            {"capabilityState", profile.capabilityState},
            {"description", valueOrNull(profile.description)},
            {"routingHints", connectionsTexts(profile.routingHints)},
            {"revision", profile.revision},
            {"hasObservedCapabilities", profile.hasObservedCapabilities},
            {"activeWorkspaceGrants", connectionsRows(profile.activeWorkspaceGrants, workspaceGrantPayload)},
            {"isStructurallyValid", profile.isStructurallyValid},
            {"validationError", valueOrNull(profile.validationError)},
            {"createdAt", profile.createdAt},
            {"updatedAt", profile.updatedAt}};
}

} // namespace

SettingsPaneBridge::Body ReactConnectionsSettingsWebView::stateEvent(const ConnectionsSettingsViewModel& viewModel,
                                                                     const ProviderProfilesViewModel& providerProfilesViewModel)
{
    const auto& connections = viewModel.state();
    const auto& profiles = providerProfilesViewModel.state();
    auto& tokens = viewModel.tokens();
    const bool absolute = DateDisplayPreferenceStore::shared().style().get() == DateDisplayStyle::absolute;
    return {{"starterServers", connectionsRows(connections.starterServers, starterServerPayload)},
            {"connections", connectionsRows(connections.connections, [&tokens](const MCPConnection& row) { return connectionPayload(row, tokens); })},
            {"callLogEntries", connectionsRows(connections.callLogEntries, callLogEntryPayload)},
            {"isLoading", connections.isLoading},
            {"isAddingConnection", connections.isAddingConnection},
            {"isLoadingCallLog", connections.isLoadingCallLog},
            {"gmailTransport", connections.gmailTransport},
            {"gmailTransportPinnedByEnvironment", connections.gmailTransportPinnedByEnvironment},
            {"dateDisplayStyle", absolute ? "absolute" : "relative"},
            {"errorMessage", valueOrNull(connections.errorMessage)},
            {"statusMessage", valueOrNull(connections.statusMessage)},
            {"pendingFlowFriendlyName", valueOrNull(connections.pendingFlowFriendlyName)},
            {"githubDeviceFlow", deviceFlowPayload(connections.githubDeviceFlow)},
            {"isPollingGitHubDeviceFlow", connections.isPollingGitHubDeviceFlow},
            {"providerProfiles", connectionsRows(profiles.profiles, providerProfileSummaryPayload)},
            {"isLoadingProviderProfiles", profiles.isLoading},
            {"isMutatingProviderProfiles", profiles.isMutating},
            {"providerProfilesStatusMessage", valueOrNull(profiles.statusMessage)},
            {"providerProfilesErrorMessage", valueOrNull(profiles.errorMessage)}};
}

void ReactConnectionsSettingsWebView::sendSnapshot(const ConnectionsSettingsViewModel& viewModel,
                                                   const ProviderProfilesViewModel& providerProfilesViewModel) const
{
    sendSnapshot(stateEvent(viewModel, providerProfilesViewModel));
}

SettingsPaneBridge::Body ReactConnectionsSettingsWebView::providerProfileConfigurationPayload(const ProviderProfileConfiguration& configuration)
{
    auto payload = providerProfileSummaryPayload(configuration);
    payload["launchArgv"] = connectionsTexts(configuration.launchArgv);
    payload["environmentAllowlist"] = connectionsTexts(configuration.environmentAllowlist);
    payload["authenticationMethodId"] = valueOrNull(configuration.authenticationMethodId);
    return payload;
}

void ReactConnectionsSettingsWebView::sendProviderProfileConfiguration(const std::string& requestId,
                                                                      const std::optional<ProviderProfileConfiguration>& configuration,
                                                                      const std::optional<std::string>& errorMessage) const
{
    Body event{{"type", "providerProfileConfiguration"},
               {"requestId", requestId},
               {"configuration", configuration ? boost::json::value(providerProfileConfigurationPayload(*configuration))
                                               : boost::json::value(nullptr)}};
    if (errorMessage)
        event["errorMessage"] = *errorMessage;
    sendEvent(std::move(event));
}

void ReactConnectionsSettingsWebView::sendWorkspaceFolderChosen(const std::string& requestId, const std::string& profileId,
                                                               const std::optional<std::string>& canonicalWorkspaceRoot,
                                                               const std::optional<std::string>& errorMessage) const
{
    Body event{{"type", "workspaceFolderChosen"},
               {"requestId", requestId},
               {"profileId", profileId},
               {"canonicalWorkspaceRoot", valueOrNull(canonicalWorkspaceRoot)}};
    if (errorMessage)
        event["errorMessage"] = *errorMessage;
    sendEvent(std::move(event));
}

} // namespace nuvlo
