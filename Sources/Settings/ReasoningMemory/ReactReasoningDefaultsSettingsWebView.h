// The reasoning-defaults pane's bridge on the settings web view. It reads the ready message; the pane's
// intents come with the pane.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactReasoningDefaultsSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloReasoningDefaultsSettingsBridge";

private:
    friend class SettingsPaneBridge;
    explicit ReactReasoningDefaultsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }
};

} // namespace nuvlo
