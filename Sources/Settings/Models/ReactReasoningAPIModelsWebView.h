// The reasoning API-models pane's bridge on the settings web view. It reads the ready message; the pane's
// intents come with the pane.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactReasoningAPIModelsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloReasoningApiModelsBridge";

private:
    friend class SettingsPaneBridge;
    explicit ReactReasoningAPIModelsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }
};

} // namespace nuvlo
