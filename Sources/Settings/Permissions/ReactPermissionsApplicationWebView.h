// The application-permissions pane's bridge on the settings web view: the page asks for the five
// privacy permissions' statuses, requests one, or opens its pane of the system settings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

struct SetupPermissionsStatusSnapshot;

class ReactPermissionsApplicationWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloPermissionsApplicationBridge";

    std::function<void(const std::string& requestId)> onRequestPermissionStatus;
    // The kind as the page sent it ("microphone", "input_monitoring", …), checked by the receiver.
    std::function<void(const std::string& requestId, const std::string& kind)> onRequestPermission;
    std::function<void(const std::string& requestId, const std::string& kind)> onOpenSystemSettings;

    void sendInit(const SetupPermissionsStatusSnapshot& snapshot) const;
    void sendSnapshot(const SetupPermissionsStatusSnapshot& snapshot) const;

    // {"permissions": the five statuses under camelCase names}
    static Body statePayload(const SetupPermissionsStatusSnapshot& snapshot);

private:
    friend class SettingsPaneBridge;
    explicit ReactPermissionsApplicationWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
