// The hot-key pane's bridge on the settings web view. It reads the ready message; the pane's
// intents come with the pane.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class HotkeySettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloHotkeySettingsBridge";

private:
    friend class SettingsPaneBridge;
    explicit HotkeySettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }
};

} // namespace nuvlo
