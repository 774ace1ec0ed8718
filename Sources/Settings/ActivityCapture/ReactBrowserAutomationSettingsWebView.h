// The browser-automation pane's bridge on the settings web view: the four policies, the three
// switches, removing a remembered domain and clearing the automation browser's profile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Models/BrowserAutomationSettings.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class BrowserAutomationSettingsViewModel;

class ReactBrowserAutomationSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloBrowserAutomationSettingsBridge";

    template <class Value>
    using Intent = std::function<void(const std::string& requestId, Value value)>;

    Intent<BrowserSensitiveFillPolicy> onRequestUpdateSensitiveFillPolicy;
    Intent<BrowserForegroundControlPolicy> onRequestUpdateForegroundControlPolicy;
    Intent<BrowserAutomationSessionMode> onRequestUpdateDefaultSessionMode;
    Intent<BrowserPreferredUserBrowser> onRequestUpdatePreferredUserBrowser;
    Intent<bool> onRequestUpdateShowActionHighlights;
    Intent<bool> onRequestUpdateRecordBrowserActionTrace;
    Intent<bool> onRequestUpdateAllowVisualFallback;
    Intent<const std::string&> onRequestRemoveRememberedDomain;
    std::function<void(const std::string& requestId)> onRequestClearAutomationBrowserProfile;

    // The record under the page's eight keys; an approval's missing dates are "".
    static Body settingsPayload(const BrowserAutomationSettings& settings);
    // {"isLoading", "settings" when the view model holds a record}
    static Body statePayload(const BrowserAutomationSettingsViewModel& viewModel);

private:
    friend class SettingsPaneBridge;
    explicit ReactBrowserAutomationSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    // Fires `callback` with the request id and the raw value of `key`; false when either is missing or wrong.
    template <class Value>
    bool fireEnum(const Intent<Value>& callback, const Body& body, std::string_view key) const;
};

} // namespace nuvlo
