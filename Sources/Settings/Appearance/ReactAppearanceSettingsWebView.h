// The appearance pane's bridge: reads its intents under "nuvloAppearanceSettingsBridge" and sends
// its settings, theme and draft text scale. Main thread only.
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

namespace nuvlo {

class ReactAppearanceSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloAppearanceSettingsBridge";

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
    friend class SettingsPaneBridge;
    explicit ReactAppearanceSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
