// The date and time pane's bridge: relative or absolute display of backend timestamps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactDateTimeSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloDateTimeSettingsBridge";

    // The style is "relative" or "absolute".
    std::function<void(const std::string& requestId, const std::string& style)> onUpdateDateDisplayStyle;

    void sendInit(const std::string& dateDisplayStyle) const;
    void sendSnapshot(const std::string& dateDisplayStyle) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactDateTimeSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
