// The connections pane's bridge on the settings web view: the page's requests, checked against the
// request table and the local-server parser and handed to callbacks. It sends the pane's whole
// state, built afresh from the two view models at each send, and the answers of the requests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Settings/Connections/ConnectionsSettingsRequestCallbacks.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ConnectionsSettingsViewModel;
class ProviderProfilesViewModel;
struct ProviderProfileConfiguration;

class ReactConnectionsSettingsWebView final : public SettingsPaneBridge, public ConnectionsSettingsRequestCallbacks {
public:
    static constexpr std::string_view handler = "nuvloConnectionsSettingsBridge";

    using SettingsPaneBridge::sendInit;
    using SettingsPaneBridge::sendSnapshot;

    // The state of "init" and "snapshot", without "type": the lists, flags and texts of both view
    // models as they are now, the date style, and of the vault only whether each local-server secret
    // is saved.
    static Body stateEvent(const ConnectionsSettingsViewModel& viewModel, const ProviderProfilesViewModel& providerProfilesViewModel);
    // {"type": "init", state…, "protocolVersion": 1}
    void sendInit(const ConnectionsSettingsViewModel& viewModel, const ProviderProfilesViewModel& providerProfilesViewModel) const;
    // {"type": "snapshot", state…}
    void sendSnapshot(const ConnectionsSettingsViewModel& viewModel, const ProviderProfilesViewModel& providerProfilesViewModel) const;
    // {"type": "providerProfileConfiguration", "requestId", "configuration" (or null), "errorMessage" when given}
    void sendProviderProfileConfiguration(const std::string& requestId, const std::optional<ProviderProfileConfiguration>& configuration,
                                          const std::optional<std::string>& errorMessage) const;
    // {"type": "workspaceFolderChosen", "requestId", "profileId", "canonicalWorkspaceRoot" (or null),
    // "errorMessage" when given}
    void sendWorkspaceFolderChosen(const std::string& requestId, const std::string& profileId,
                                   const std::optional<std::string>& canonicalWorkspaceRoot,
                                   const std::optional<std::string>& errorMessage) const;
    // The page's provider-profile configuration object.
    static Body providerProfileConfigurationPayload(const ProviderProfileConfiguration& configuration);

private:
    friend class SettingsPaneBridge;
    explicit ReactConnectionsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
