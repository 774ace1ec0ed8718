// The settings window's side of the themes section: list, create and delete under
// "/settings/appearance/themes". A load reads after the creations and deletions under way, and
// again when one begins meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/CustomAppearanceTheme.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/Shell/SettingsPaneOf.h"
#include "Settings/Themes/ReactAppearanceThemeSavePayload.h"

namespace nuvlo {

class ReactAppearanceThemesWebView;

class ThemesSettingsPane final : public SettingsPaneOf<ThemesSettingsPane> {
public:
    explicit ThemesSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadAppearanceThemesAndSendInit();
    boost::asio::awaitable<std::vector<CustomAppearanceTheme>> fetchAppearanceThemes();
    boost::asio::awaitable<void> createAppearanceTheme(std::string requestId, ReactAppearanceThemeSavePayload payload);
    boost::asio::awaitable<void> deleteAppearanceTheme(std::string requestId, std::string themeId);

    std::shared_ptr<ReactAppearanceThemesWebView> appearanceThemesWebView;
    std::int64_t appearanceThemesLoadGeneration = 0;
    LoadChangeOrder appearanceThemesOrder_;
};

} // namespace nuvlo
