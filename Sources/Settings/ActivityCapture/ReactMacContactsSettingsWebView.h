// The contacts pane's bridge on the settings web view: the backend's access state and the one
// switch that allows the contacts for generation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Models/MacContactsStatusResponse.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

struct ReactMacContactsSettingsUpdateRequest {
    std::string requestId;
    bool enabled = false;

    // Needs a request id that is not blank (kept as sent) and a Boolean "enabled".
    static std::optional<ReactMacContactsSettingsUpdateRequest> fromBody(const SettingsPaneBridge::Body& body);
};

class ReactMacContactsSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloMacContactsSettingsBridge";

    std::function<void(const ReactMacContactsSettingsUpdateRequest& request)> onUpdateEnabled;

    // {"fields": {available, preferenceEnabled, authorizationStatus, canLookup, detail}}
    static Body statePayload(const MacContactsStatusResponse& status);

private:
    friend class SettingsPaneBridge;
    explicit ReactMacContactsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
