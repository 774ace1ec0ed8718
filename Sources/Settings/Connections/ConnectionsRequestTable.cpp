#include "Settings/Connections/ConnectionsRequestTable.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Platform/JSON/StringArrayMember.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

using RequestFieldKind = ConnectionsFieldKind;
using RequestCallbacks = ConnectionsSettingsRequestCallbacks;

template <RequestFieldKind K> using ConnectionsFieldType = std::variant_alternative_t<std::size_t(K), ConnectionsFieldValue>;

// A row whose fields are `keys` of the kinds `Kinds`, in the order of the callback `Member`.
template <auto Member, RequestFieldKind... Kinds>
ConnectionsRequest connectionsRequest(std::string_view type, std::array<std::string_view, sizeof...(Kinds)> keys)
{
    std::vector<ConnectionsRequestField> fields;
    std::size_t index = 0;
    ((fields.push_back({keys[index++], Kinds})), ...);
    auto deliver = [](const RequestCallbacks& callbacks, std::vector<ConnectionsFieldValue> values) {
        const auto& callback = callbacks.*Member;
        if (!callback)
            return;
        [&]<std::size_t... Index>(std::index_sequence<Index...>) {
            callback(std::get<ConnectionsFieldType<Kinds>>(values[Index])...);
        }(std::make_index_sequence<sizeof...(Kinds)>{});
    };
    return {type, std::move(fields), deliver};
}

constexpr RequestFieldKind textField = RequestFieldKind::string;
constexpr RequestFieldKind optionalTextField = RequestFieldKind::optionalString;
constexpr RequestFieldKind integerField = RequestFieldKind::integer;
constexpr RequestFieldKind flagField = RequestFieldKind::boolean;
constexpr RequestFieldKind textListField = RequestFieldKind::stringList;

std::vector<ConnectionsRequest> makeConnectionsRequests()
{
    using C = RequestCallbacks;
    return {
        connectionsRequest<&C::onRequestStartOAuth, textField, textField, textField, optionalTextField>(
            "requestStartOAuth", {"requestId", "serverUrl", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestStartSlackOAuth, textField, textField, textField, optionalTextField>(
            "requestStartSlackOAuth", {"requestId", "serverUrl", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestStartGitHubDeviceFlow, textField, textField, textField, optionalTextField>(
            "requestStartGitHubDeviceFlow", {"requestId", "serverUrl", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestCancelGitHubDeviceFlow, textField>("requestCancelGitHubDeviceFlow", {"requestId"}),
        connectionsRequest<&C::onRequestCancelPendingOAuthFlow, textField>("requestCancelPendingOAuthFlow", {"requestId"}),
        connectionsRequest<&C::onRequestOpenExternalUrl, textField, textField>("requestOpenExternalUrl", {"requestId", "url"}),
        connectionsRequest<&C::onRequestRegisterManualToken, textField, textField, textField, optionalTextField, textField>(
            "requestRegisterManualToken", {"requestId", "serverUrl", "friendlyName", "description", "bearerToken"}),
        connectionsRequest<&C::onRequestDeleteConnection, textField, textField>("requestDeleteConnection", {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestRefreshTools, textField, textField>("requestRefreshTools", {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestUpdateConnectionMetadata, textField, textField, textField, optionalTextField>(
            "requestUpdateConnectionMetadata", {"requestId", "connectionId", "friendlyName", "description"}),
        connectionsRequest<&C::onRequestSetConnectionIcon, textField, textField, textField>("requestSetConnectionIcon",
                                                                             {"requestId", "connectionId", "source"}),
        connectionsRequest<&C::onRequestChooseConnectionIconFile, textField, textField>("requestChooseConnectionIconFile",
                                                                              {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestClearConnectionIcon, textField, textField>("requestClearConnectionIcon",
                                                                         {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestCheckConnectionStatus, textField, textField>("requestCheckConnectionStatus",
                                                                           {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestReconnectConnection, textField, textField>("requestReconnectConnection",
                                                                         {"requestId", "connectionId"}),
        connectionsRequest<&C::onRequestReplaceConnectionToken, textField, textField, textField>(
            "requestReplaceConnectionToken", {"requestId", "connectionId", "bearerToken"}),
        connectionsRequest<&C::onRequestUpdatePolicy, textField, textField, textField, textField>(
            "requestUpdatePolicy", {"requestId", "connectionId", "toolName", "policy"}),
        connectionsRequest<&C::onRequestRefreshCallLog, textField>("requestRefreshCallLog", {"requestId"}),
        connectionsRequest<&C::onRequestSetGmailTransport, textField, textField>("requestSetGmailTransport", {"requestId", "transport"}),
        connectionsRequest<&C::onRequestCreateProviderProfile, textField, textField, textListField, textListField, optionalTextField, optionalTextField, textListField>(
            "requestCreateProviderProfile", {"requestId", "displayName", "launchArgv", "environmentAllowlist",
                                             "authenticationMethodId", "description", "routingHints"}),
        connectionsRequest<&C::onRequestUpdateProviderProfile, textField, textField, integerField, textField, textListField, textListField, optionalTextField,
                           optionalTextField, textListField>(
            "requestUpdateProviderProfile", {"requestId", "profileId", "expectedRevision", "displayName", "launchArgv",
                                             "environmentAllowlist", "authenticationMethodId", "description", "routingHints"}),
        connectionsRequest<&C::onRequestSetProviderProfileEnabled, textField, textField, integerField, flagField>(
            "requestSetProviderProfileEnabled", {"requestId", "profileId", "expectedRevision", "enabled"}),
        connectionsRequest<&C::onRequestRemoveProviderProfile, textField, textField, integerField>(
            "requestRemoveProviderProfile", {"requestId", "profileId", "expectedRevision"}),
        connectionsRequest<&C::onRequestLoadProviderProfileConfiguration, textField, textField>(
            "requestLoadProviderProfileConfiguration", {"requestId", "profileId"}),
        connectionsRequest<&C::onRequestChooseWorkspaceFolder, textField, textField>("requestChooseWorkspaceFolder",
                                                                           {"requestId", "profileId"}),
        connectionsRequest<&C::onRequestCreateWorkspaceGrant, textField, textField, textField, textField, optionalTextField, textListField>(
            "requestCreateWorkspaceGrant",
            {"requestId", "profileId", "canonicalWorkspaceRoot", "workspaceLabel", "description", "routingHints"}),
        connectionsRequest<&C::onRequestUpdateWorkspaceGrant, textField, textField, textField, integerField, textField, optionalTextField, textListField>(
            "requestUpdateWorkspaceGrant",
            {"requestId", "profileId", "grantId", "expectedRevision", "workspaceLabel", "description", "routingHints"}),
        connectionsRequest<&C::onRequestRevokeWorkspaceGrant, textField, textField, textField, integerField>(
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
    case RequestFieldKind::string: return asValue(SettingsPaneBridge::stringValue(body, field.key));
    case RequestFieldKind::optionalString: return ConnectionsFieldValue(SettingsPaneBridge::stringValue(body, field.key));
    case RequestFieldKind::integer: return asValue(SettingsPaneBridge::integerValue(body, field.key));
    case RequestFieldKind::boolean: return asValue(SettingsPaneBridge::boolValue(body, field.key));
    case RequestFieldKind::stringList: return asValue(json::stringArrayMember(body, field.key));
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
