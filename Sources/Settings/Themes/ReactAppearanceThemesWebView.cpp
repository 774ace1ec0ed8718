#include "Settings/Themes/ReactAppearanceThemesWebView.h"

#include <algorithm>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/KeyConversion.h"

namespace nuvlo {

bool ReactAppearanceThemesWebView::isDeletableThemeId(std::string_view id)
{
    constexpr std::string_view prefix = "custom-";
    if (!id.starts_with(prefix) || id.size() != prefix.size() + 32)
        return false;
    return std::ranges::all_of(id.substr(prefix.size()),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void ReactAppearanceThemesWebView::handleIntent(const std::string& type, const Body& body)
{
    if (type != "saveTheme" && type != "deleteTheme")
        return malformed(type);
    const auto requestId = stringValue(body, "requestId");
    if (requestId && type == "saveTheme") {
        const auto* theme = objectValue(body, "theme");
        if (auto payload = theme ? ReactAppearanceThemeSavePayload::fromRaw(*theme) : std::nullopt)
            return fire(onSaveTheme, *requestId, *payload);
    } else if (requestId) {
        if (const auto themeId = stringValue(body, "themeId"); themeId && isDeletableThemeId(*themeId))
            return fire(onDeleteTheme, *requestId, *themeId);
    }
    if (requestId)
        fire(onRejectedIntent, *requestId);
    malformed(type);
}

boost::json::object ReactAppearanceThemesWebView::themePayload(const CustomAppearanceTheme& theme)
{
    boost::json::object page;
    auto encoded = json::encode(theme);
    for (auto& [key, value] : encoded.as_object())
        page[json::convertFromSnakeCase(key)] = std::move(value);
    return page;
}

boost::json::array ReactAppearanceThemesWebView::themeList(const std::vector<CustomAppearanceTheme>& themes)
{
    boost::json::array list;
    for (const auto& theme : themes)
        list.emplace_back(themePayload(theme));
    return list;
}

void ReactAppearanceThemesWebView::sendInit(const std::vector<CustomAppearanceTheme>& themes) const
{
    SettingsPaneBridge::sendInit({{"themes", themeList(themes)}});
}

void ReactAppearanceThemesWebView::sendSnapshot(const std::vector<CustomAppearanceTheme>& themes) const
{
    SettingsPaneBridge::sendSnapshot({{"themes", themeList(themes)}});
}

} // namespace nuvlo
