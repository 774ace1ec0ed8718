// The settings page host and the appearance pane's bridge. It makes the one settings web view
// (the configuration of every page, plus `window.nuvloSettingsConfig` with the backend's base
// URL at document start), loads the settings page from the resources, answers the page's file
// inputs, and reads the appearance pane's intents under "nuvloAppearanceSettingsBridge".
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/AppearanceSettings.h"
#include "Settings/Appearance/ReactAppearanceColorPickerRequest.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo {

class FirstClickWebView;

class ReactAppearanceSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloAppearanceSettingsBridge";
    static constexpr std::string_view assetFolder = "SettingsWebAssets";
    static constexpr std::string_view pagePath = "src/entries/appearance-settings.html";

    // The web view made with `options` and `apiBaseURL` given to the page.
    static std::shared_ptr<ReactAppearanceSettingsWebView> make(const NuvloWebViewConfigurationFactory::Options& options,
                                                                const std::string& apiBaseURL);
    // "window.nuvloSettingsConfig = {\"apiBaseUrl\":…};", with "{}" when the URL cannot be written.
    static std::string settingsConfigScriptSource(const std::string& apiBaseURL);

    // Loads the page by file URL, reading granted for the whole asset folder; nothing without it.
    void loadContent();

    std::function<void(const ReactAppearanceSettingsDraftPayload&)> onPreviewDraft;
    std::function<void(const std::string& requestId, const ReactAppearanceSettingsDraftPayload&)> onSaveDraft;
    std::function<void(const std::string& requestId)> onCancelDraft;
    std::function<void(const std::string& requestId)> onResetDraft;
    std::function<void(const ReactAppearanceColorPickerRequest&)> onOpenColorPicker;

    void sendInit(std::int64_t revision, const AppearanceSettings& settings, const std::vector<std::string>& availableFonts) const;
    void sendSnapshot(std::int64_t revision, const AppearanceSettings& settings,
                      const std::vector<std::string>& availableFonts) const;
    void sendThemeChanged() const;
    void sendDraftTextScale(double textScale) const;

    // {"revision", "availableFonts", "settings"}
    static boost::json::object settingsPayload(std::int64_t revision, const AppearanceSettings& settings,
                                               const std::vector<std::string>& availableFonts);

private:
    explicit ReactAppearanceSettingsWebView(std::shared_ptr<FirstClickWebView> host);

    void handleIntent(const std::string& type, const Body& body) override;

    std::shared_ptr<FirstClickWebView> host_;
};

} // namespace nuvlo
