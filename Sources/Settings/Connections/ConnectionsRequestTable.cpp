#include "Settings/Connections/ConnectionsRequestTable.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Platform/JSON/StringArrayMember.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

using Kind = ConnectionsFieldKind;
using Callbacks = ConnectionsSettingsRequestCallbacks;

template <Kind K> using ConnectionsFieldType = std::variant_alternative_t<std::size_t(K), ConnectionsFieldValue>;

// A row whose fields are `keys` of the kinds `Kinds`, in the order of the callback `Member`.
template <auto Member, Kind... Kinds>
ConnectionsRequest connectionsRequest(std::string_view type, std::array<std::string_view, sizeof...(Kinds)> keys)
{
    std::vector<ConnectionsRequestField> fields;
    std::size_t index = 0;
    ((fields.push_back({keys[index++], Kinds})), ...);
    auto deliver = [](const Callbacks& callbacks, std::vector<ConnectionsFieldValue> values) {
        const auto& callback = callbacks.*Member;
        if (!callback)
            return;
        [&]<std::size_t... Index>(std::index_sequence<Index...>) {
            callback(std::get<ConnectionsFieldType<Kinds>>(values[Index])...);
        }(std::make_index_sequence<sizeof...(Kinds)>{});
    };
    return {type, std::move(fields), deliver};
}

constexpr Kind text = Kind::string;
constexpr Kind optionalText = Kind::optionalString;
constexpr Kind integer = Kind::integer;
constexpr Kind flag = Kind::boolean;
constexpr Kind texts = Kind::stringList;

std::vector<ConnectionsRequest> makeConnectionsRequests()
{
    using C = Callbacks;
    return {
        connectionsRequest<&C::onRequestStartOAuth, text, text, text, optionalText>(
            "requestStartOAuth", {"requestId", "serverUrl", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestStartSlackOAuth, text, text, text, optionalText>(
            "requestStartSlackOAuth", {"requestId", "serverUrl", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestStartGitHubDeviceFlow, text, text, text, optionalText>(
            "requestStartGitHubDeviceFlow", {"requestId", "serverUrl", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestCancelGitHubDeviceFlow, text>("requestCancelGitHubDeviceFlow", {"requestId"}),
        connectionsRequest<&C::onRequestCancelPendingOAuthFlow, text>("requestCancelPendingOAuthFlow", {"requestId"}),
        connectionsRequest<&C::onRequestOpenExternalUrl, text, text>("requestOpenExternalUrl", {"requestId", "url"}),
        connectionsRequest<&C::onRequestRegisterManualToken, text, text, text, optionalText, text>(
            "requestRegisterManualToken", {"requestId", "serverUrl", "friendlyName", "description", "bearerToken"}),
        connectionsRequest<&C::onRequestDeleteConnection, text, text>("requestDeleteConnection", {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestRefreshTools, text, text>("requestRefreshTools", {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestUpdateConnectionMetadata, text, text, text, optionalText>(
            "requestUpdateConnectionMetadata", {"requestId", "connectionId", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestSetConnectionIcon, text, text, text>("requestSetConnectionIcon",
                                                                             {"requestId", "connectionId", "source"}),
        connectionsRequest<&C::onRequestChooseConnectionIconFile, text, text>("requestChooseConnectionIconFile",
                                                                              {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestClearConnectionIcon, text, text>("requestClearConnectionIcon",
                                                                         {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestCheckConnectionStatus, text, text>("requestCheckConnectionStatus",
                                                                           {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestReconnectConnection, text, text>("requestReconnectConnection",
                                                                         {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestReplaceConnectionToken, text, text, text>(
            "requestReplaceConnectionToken", {"requestId", "connectionId", "bearerToken"}),
        connectionsRequest<&C::onRequestUpdatePolicy, text, text, text, text>(
            "requestUpdatePolicy", {"requestId", "connectionId", "toolName", "policy"}),
        connectionsRequest<&C::onRequestRefreshCallLog, text>("requestRefreshCallLog", {"requestId"}),
        connectionsRequest<&C::onRequestSetGmailTransport, text, text>("requestSetGmailTransport", {"requestId", "transport"}),
        connectionsRequest<&C::onRequestCreateProviderProfile, text, text, texts, texts, optionalText, optionalText, texts>(
            "requestCreateProviderProfile", {"requestId", "displayName", "launchArgv", "environmentAllowlist",
                                             "authenticationMethodId", "description", "routingHints"}),
        connectionsRequest<&C::onRequestUpdateProviderProfile, text, text, integer, text, texts, texts, optionalText,
                           optionalText, texts>(
            "requestUpdateProviderProfile", {"requestId", "profileId", "expectedRevision", "displayName", "launchArgv",
                                             "environmentAllowlist", "authenticationMethodId", "description", "routingHints"}),
        connectionsRequest<&C::onRequestSetProviderProfileEnabled, text, text, integer, flag>(
            "requestSetProviderProfileEnabled", {"requestId", "profileId", "expectedRevision", "enabled"}),
        connectionsRequest<&C::onRequestRemoveProviderProfile, text, text, integer>(
            "requestRemoveProviderProfile", {"requestId", "profileId", "expectedRevision"}),
        connectionsRequest<&C::onRequestLoadProviderProfileConfiguration, text, text>(
            "requestLoadProviderProfileConfiguration", {"requestId", "profileId"}),
        connectionsRequest<&C::onRequestChooseWorkspaceFolder, text, text>("requestChooseWorkspaceFolder",
                                                                           {"requestId", "profileId"}),
        connectionsRequest<&C::onRequestCreateWorkspaceGrant, text, text, text, text, optionalText, texts>(
            "requestCreateWorkspaceGrant",
            {"requestId", "profileId", "canonicalWorkspaceRoot", "workspaceLabel", "description", "routingHints"}),
        connectionsRequest<&C::onRequestUpdateWorkspaceGrant, text, text, text, integer, text, optionalText, texts>(
            "requestUpdateWorkspaceGrant",
            {"requestId", "profileId", "grantId", "expectedRevision", "workspaceLabel", "description", "routingHints"}),
        connectionsRequest<&C::onRequestRevokeWorkspaceGrant, text, text, text, integer>(
            "requestRevokeWorkspaceGrant", {"requestId", "profileId", "grantId", "expectedRevision"}),
    };
}

} // namespace

const std::vector<ConnectionsRequest>& ConnectionsRequestTable::requests()
{
    static const std::vector<ConnectionsRequest> table = makeConnectionsRequests();
    return table;
}

const ConnectionsRequest* ConnectionsRequestTable::find(std::string_view type)
{
    const auto& table = requests();
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& request) { return request.type == type; });
    return found == table.end() ? nullptr : &*found;
}

std::optional<ConnectionsFieldValue> ConnectionsRequestTable::readField(const boost::json::object& body,
                                                                        ConnectionsRequestField field)
{
    const auto asValue = [](auto read) -> std::optional<ConnectionsFieldValue> {
        if (!read)
            return std::nullopt;
        return ConnectionsFieldValue(std::move(*read));
    };
    switch (field.kind) {
    case Kind::string: return asValue(SettingsPaneBridge::stringValue(body, field.key));
    case Kind::optionalString: return ConnectionsFieldValue(SettingsPaneBridge::stringValue(body, field.key));
    case Kind::integer: return asValue(SettingsPaneBridge::integerValue(body, field.key));
    case Kind::boolean: return asValue(SettingsPaneBridge::boolValue(body, field.key));
    case Kind::stringList: return asValue(json::stringArrayMember(body, field.key));
    }
    return std::nullopt;
}

std::optional<std::vector<ConnectionsFieldValue>> ConnectionsRequestTable::read(const ConnectionsRequest& request,
                                                                                const boost::json::object& body)
{
    std::vector<ConnectionsFieldValue> values;
    values.reserve(request.fields.size());
    for (const auto& field : request.fields) {
        auto value = readField(body, field);
        if (!value)
            return std::nullopt;
        values.push_back(std::move(*value));
    }
    return values;
}

} // namespace nuvlo
