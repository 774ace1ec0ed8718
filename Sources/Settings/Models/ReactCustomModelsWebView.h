// The custom-models pane's bridge on the settings web view. It reads the ready message; the pane's
// intents come with the pane.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactCustomModelsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloCustomModelsBridge";

private:
    friend class SettingsPaneBridge;
    explicit ReactCustomModelsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }
};

} // namespace nuvlo
