// The themes section's bridge: list, save and delete named custom themes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Models/CustomAppearanceTheme.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Themes/ReactAppearanceThemeSavePayload.h"

namespace nuvlo {

class ReactAppearanceThemesWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloAppearanceThemesBridge";

    std::function<void(const std::string& requestId, const ReactAppearanceThemeSavePayload&)> onSaveTheme;
    std::function<void(const std::string& requestId, const std::string& themeId)> onDeleteTheme;
    // A save or delete that failed its checks but carries a request id; reported before onMalformedIntent.
    std::function<void(const std::string& requestId)> onRejectedIntent;

    void sendInit(const std::vector<CustomAppearanceTheme>& themes) const;
    void sendSnapshot(const std::vector<CustomAppearanceTheme>& themes) const;

    // The 15 values under camelCase keys.
    static boost::json::object themePayload(const CustomAppearanceTheme& theme);
    // "custom-" and 32 lower-case hexadecimal digits, nothing else.
    static bool isDeletableThemeId(std::string_view id);

private:
    friend class SettingsPaneBridge;
    explicit ReactAppearanceThemesWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    static boost::json::array themeList(const std::vector<CustomAppearanceTheme>& themes);
};

} // namespace nuvlo
