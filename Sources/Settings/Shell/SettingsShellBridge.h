// The settings window's own chrome intents from the page: close, minimise, collapse, expand.
// It only receives; the window reaches the page through the page host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class SettingsShellBridge final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloSettingsShellBridge";

    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::function<void()> onCollapse;
    std::function<void()> onExpand;

private:
    friend class SettingsPaneBridge;
    explicit SettingsShellBridge(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    // No key but "type" is read, and there is no ready message.
    void handleMessage(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
