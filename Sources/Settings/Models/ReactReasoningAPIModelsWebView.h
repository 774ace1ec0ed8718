// The reasoning API-models pane's bridge on the settings web view: the switch and key requests,
// their fields checked and handed to callbacks, and the pane's state sent to the page. The typed
// key goes to the callback only; no event carries it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class APIModelsViewModel;

class ReactReasoningAPIModelsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloReasoningApiModelsBridge";

    using ProviderSwitch = std::function<void(const std::string& requestId, const std::string& providerId, bool value)>;
    std::function<void(const std::string& requestId, bool enabled)> onRequestToggleMaster;
    ProviderSwitch onRequestToggleProvider;
    ProviderSwitch onRequestToggleProviderKeySource;
    std::function<void(const std::string& requestId, const std::string& providerId, const std::string& modelId, bool enabled)>
        onRequestToggleModel;
    std::function<void(const std::string& requestId, const std::string& providerId, const std::string& key)> onRequestSaveApiKey;
    std::function<void(const std::string& requestId, const std::string& providerId)> onRequestRemoveApiKey;

    // {"isLoading", "useApiModels", "providers"}: the shared part of "init" and "snapshot".
    static Body statePayload(const APIModelsViewModel& viewModel);
    void sendInit(const APIModelsViewModel& viewModel) const;
    void sendSnapshot(const APIModelsViewModel& viewModel) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactReasoningAPIModelsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
