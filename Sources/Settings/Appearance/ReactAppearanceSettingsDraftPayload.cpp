#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"

#include <array>
#include <cmath>
#include <utility>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/KeyConversion.h"
#include "Settings/Appearance/ColorChannel.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/Appearance/TextScaleStep.h"

namespace nuvlo {

namespace {

using Channel = double AppearanceSettings::*;

const std::array<std::pair<const char*, Channel>, 18>& colorChannels()
{
    using S = AppearanceSettings;
    static const std::array<std::pair<const char*, Channel>, 18> channels{{
        {"backgroundColorRed", &S::backgroundColorRed},
        {"backgroundColorGreen", &S::backgroundColorGreen},
        {"backgroundColorBlue", &S::backgroundColorBlue},
        {"primaryColorRed", &S::primaryColorRed},
        {"primaryColorGreen", &S::primaryColorGreen},
        {"primaryColorBlue", &S::primaryColorBlue},
        {"secondaryColorRed", &S::secondaryColorRed},
        {"secondaryColorGreen", &S::secondaryColorGreen},
        {"secondaryColorBlue", &S::secondaryColorBlue},
        {"textColorRed", &S::textColorRed},
        {"textColorGreen", &S::textColorGreen},
        {"textColorBlue", &S::textColorBlue},
        {"processingColorRed", &S::processingColorRed},
        {"processingColorGreen", &S::processingColorGreen},
        {"processingColorBlue", &S::processingColorBlue},
        {"processingAccentColorRed", &S::processingAccentColorRed},
        {"processingAccentColorGreen", &S::processingAccentColorGreen},
        {"processingAccentColorBlue", &S::processingAccentColorBlue},
    }};
    return channels;
}

// A text under `key`, else `fallback`; none when the result is not one of `supported`.
std::optional<std::string> supportedText(const boost::json::object& raw, std::string_view key, std::string fallback,
                                         const std::set<std::string>& supported)
{
    auto text = SettingsPaneBridge::stringValue(raw, key).value_or(std::move(fallback));
    if (!supported.contains(text))
        return std::nullopt;
    return text;
}

} // namespace

std::optional<ReactAppearanceSettingsDraftPayload> ReactAppearanceSettingsDraftPayload::fromRaw(const boost::json::object& raw)
{
    ReactAppearanceSettingsDraftPayload draft;
    auto& values = draft.values;
    for (const auto& [key, member] : colorChannels()) {
        const auto channel = colorChannel(raw, key);
        if (!channel)
            return std::nullopt;
        values.*member = *channel;
    }

    const auto font = SettingsPaneBridge::stringValue(raw, "preferredFont");
    if (!font || font->empty())
        return std::nullopt;
    values.preferredFont = *font;

    auto finish = supportedText(raw, "surfaceFinish", "metal_backdrop", AppearanceSettings::supportedSurfaceFinishes());
    auto expansion = supportedText(raw, "agentTaskChainExpansion", "single",
                                   AppearanceSettings::supportedAgentTaskChainExpansions());
    if (!finish || !expansion)
        return std::nullopt;
    values.surfaceFinish = std::move(*finish);
    values.agentTaskChainExpansion = std::move(*expansion);

    if (const auto* reveal = raw.if_contains("blueprintReveal")) {
        if (!reveal->is_bool())
            return std::nullopt;
        values.blueprintReveal = reveal->get_bool();
    }

    values.textScale = 1.0;
    if (raw.contains("textScale")) {
        const auto scale = SettingsPaneBridge::numberValue(raw, "textScale");
        if (!scale || !std::isfinite(*scale))
            return std::nullopt;
        values.textScale = TextScaleStep::snapped(*scale);
    }
    return draft;
}

boost::json::object ReactAppearanceSettingsDraftPayload::pageSettings(const AppearanceSettings& settings)
{
    boost::json::object page;
    auto encoded = json::encode(settings);
    for (auto& [key, value] : encoded.as_object())
        page[json::convertFromSnakeCase(key)] = std::move(value);
    return page;
}

} // namespace nuvlo
