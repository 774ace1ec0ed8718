#include "Settings/Themes/ReactAppearanceThemeSavePayload.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Models/AppearanceSettings.h"
#include "Settings/Appearance/ColorChannel.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using Channel = double CustomAppearanceThemeCreateRequest::*;

const std::array<std::pair<const char*, Channel>, 12>& colorChannels()
{
    using R = CustomAppearanceThemeCreateRequest;
    static const std::array<std::pair<const char*, Channel>, 12> channels{{
        {"backgroundColorRed", &R::backgroundColorRed},
        {"backgroundColorGreen", &R::backgroundColorGreen},
        {"backgroundColorBlue", &R::backgroundColorBlue},
        {"primaryColorRed", &R::primaryColorRed},
        {"primaryColorGreen", &R::primaryColorGreen},
        {"primaryColorBlue", &R::primaryColorBlue},
        {"secondaryColorRed", &R::secondaryColorRed},
        {"secondaryColorGreen", &R::secondaryColorGreen},
        {"secondaryColorBlue", &R::secondaryColorBlue},
        {"textColorRed", &R::textColorRed},
        {"textColorGreen", &R::textColorGreen},
        {"textColorBlue", &R::textColorBlue},
    }};
    return channels;
}

// Each byte that does not continue a UTF-8 sequence starts one scalar value.
std::size_t scalarCount(std::string_view text)
{
    return std::size_t(std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

} // namespace

std::optional<ReactAppearanceThemeSavePayload> ReactAppearanceThemeSavePayload::fromRaw(const boost::json::object& theme)
{
    const auto rawName = SettingsPaneBridge::stringValue(theme, "name").value_or("");
    const auto name = trimmingWhiteSpace(rawName);
    if (name.empty() || scalarCount(name) > maximumNameLength)
        return std::nullopt;

    ReactAppearanceThemeSavePayload payload;
    payload.request.name = std::string(name);
    for (const auto& [key, member] : colorChannels()) {
        const auto channel = colorChannel(theme, key);
        if (!channel)
            return std::nullopt;
        payload.request.*member = *channel;
    }
    const auto finish = SettingsPaneBridge::stringValue(theme, "surfaceFinish");
    if (!finish || !AppearanceSettings::supportedSurfaceFinishes().contains(*finish))
        return std::nullopt;
    payload.request.surfaceFinish = *finish;
    return payload;
}

} // namespace nuvlo
