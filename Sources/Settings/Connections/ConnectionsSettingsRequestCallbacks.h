// The connections page's requests as callbacks, one per request type, set by the settings window.
// Arguments come in the order listed; a callback left unset makes its request a silent no-op.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Settings/Connections/LocalServerIntent.h"

namespace nuvlo {

struct ConnectionsSettingsRequestCallbacks {
    using Text = const std::string&;
    using OptionalText = const std::optional<std::string>&;
    using TextList = const std::vector<std::string>&;

    // requestId, serverUrl, friendlyName, description
    std::function<void(Text, Text, Text, OptionalText)> onRequestStartOAuth;
    std::function<void(Text, Text, Text, OptionalText)> onRequestStartSlackOAuth;
    std::function<void(Text, Text, Text, OptionalText)> onRequestStartGitHubDeviceFlow;
    // requestId
    std::function<void(Text)> onRequestCancelGitHubDeviceFlow;
    std::function<void(Text)> onRequestCancelPendingOAuthFlow;
    // requestId, url
    std::function<void(Text, Text)> onRequestOpenExternalUrl;
    // requestId, serverUrl, friendlyName, description, bearerToken
    std::function<void(Text, Text, Text, OptionalText, Text)> onRequestRegisterManualToken;
    // requestId, connectionId
    std::function<void(Text, Text)> onRequestDeleteConnection;
    std::function<void(Text, Text)> onRequestRefreshTools;
    // requestId, connectionId, friendlyName, description
    std::function<void(Text, Text, Text, OptionalText)> onRequestUpdateConnectionMetadata;
    // requestId, connectionId, source
    std::function<void(Text, Text, Text)> onRequestSetConnectionIcon;
    // requestId, connectionId
    std::function<void(Text, Text)> onRequestChooseConnectionIconFile;
    std::function<void(Text, Text)> onRequestClearConnectionIcon;
    std::function<void(Text, Text)> onRequestCheckConnectionStatus;
    std::function<void(Text, Text)> onRequestReconnectConnection;
    // requestId, connectionId, bearerToken
    std::function<void(Text, Text, Text)> onRequestReplaceConnectionToken;
    // requestId, connectionId, toolName, policy
    std::function<void(Text, Text, Text, Text)> onRequestUpdatePolicy;
    // requestId
    std::function<void(Text)> onRequestRefreshCallLog;
    // requestId, transport
    std::function<void(Text, Text)> onRequestSetGmailTransport;
    // requestId, displayName, launchArgv, environmentAllowlist, authenticationMethodId, description, routingHints
    std::function<void(Text, Text, TextList, TextList, OptionalText, OptionalText, TextList)> onRequestCreateProviderProfile;
    // requestId, profileId, expectedRevision, then as for creation from displayName on
    std::function<void(Text, Text, std::int64_t, Text, TextList, TextList, OptionalText, OptionalText, TextList)>
        onRequestUpdateProviderProfile;
    // requestId, profileId, expectedRevision, enabled
    std::function<void(Text, Text, std::int64_t, bool)> onRequestSetProviderProfileEnabled;
    // requestId, profileId, expectedRevision
    std::function<void(Text, Text, std::int64_t)> onRequestRemoveProviderProfile;
    // requestId, profileId
    std::function<void(Text, Text)> onRequestLoadProviderProfileConfiguration;
    std::function<void(Text, Text)> onRequestChooseWorkspaceFolder;
    // requestId, profileId, canonicalWorkspaceRoot, workspaceLabel, description, routingHints
    std::function<void(Text, Text, Text, Text, OptionalText, TextList)> onRequestCreateWorkspaceGrant;
    // requestId, profileId, grantId, expectedRevision, workspaceLabel, description, routingHints
    std::function<void(Text, Text, Text, std::int64_t, Text, OptionalText, TextList)> onRequestUpdateWorkspaceGrant;
    // requestId, profileId, grantId, expectedRevision
    std::function<void(Text, Text, Text, std::int64_t)> onRequestRevokeWorkspaceGrant;
    // One of the nine local-server requests.
    std::function<void(const LocalServerIntent&)> onLocalServerIntent;
};

} // namespace nuvlo
