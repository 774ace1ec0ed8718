// The connections pane's bridge on the settings web view: the page's requests, checked against the
// request table and the local-server parser and handed to callbacks, and the events for the page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Settings/Connections/ConnectionsSettingsRequestCallbacks.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactConnectionsSettingsWebView final : public SettingsPaneBridge, public ConnectionsSettingsRequestCallbacks {
public:
    static constexpr std::string_view handler = "nuvloConnectionsSettingsBridge";

private:
    friend class SettingsPaneBridge;
    explicit ReactConnectionsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
