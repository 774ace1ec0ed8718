// The command-security pane's bridge on the settings web view. It reads the ready message; the pane's
// intents come with the pane.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactPermissionsCommandSecurityWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloPermissionsCommandSecurityBridge";

private:
    friend class SettingsPaneBridge;
    explicit ReactPermissionsCommandSecurityWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }
};

} // namespace nuvlo
