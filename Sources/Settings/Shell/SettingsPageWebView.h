// The one settings web view every pane's bridge is made on: the configuration of every page, plus
// `window.nuvloSettingsConfig` with the backend's base URL at document start, the page's file
// inputs, and the settings page loaded from the resources. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;

class SettingsPageWebView {
public:
    static constexpr std::string_view assetFolder = "SettingsWebAssets";
    static constexpr std::string_view pagePath = "src/entries/appearance-settings.html";

    // The web view made with `options` and `apiBaseURL` given to the page.
    static std::unique_ptr<SettingsPageWebView> make(const NuvloWebViewConfigurationFactory::Options& options,
                                                     const std::string& apiBaseURL);
    // "window.nuvloSettingsConfig = {\"apiBaseUrl\":…};", with "{}" when the URL cannot be written.
    static std::string settingsConfigScriptSource(const std::string& apiBaseURL);

    explicit SettingsPageWebView(std::shared_ptr<FirstClickWebView> host);
    ~SettingsPageWebView();

    const std::shared_ptr<platform::WebView>& webView() const;
    // Loads the page by file URL, reading granted for the whole asset folder; nothing without it.
    void loadContent();

private:
    std::shared_ptr<FirstClickWebView> host_;
};

} // namespace nuvlo
