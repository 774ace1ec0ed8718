#include "Models/AppearanceSettings.h"

#include "Platform/JSON/Coding.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/TextScaleStep.h"

namespace nuvlo {

namespace {

std::array<double, 3> redGreenBlue(const platform::Color& color)
{
    const auto components = color.components().value();
    return {components.red, components.green, components.blue};
}

bool textScaleReadable(const json::ObjectDecoder& object)
{
    try {
        object.optional<double>("text_scale");
        return true;
    } catch (const json::DecodingError&) {
        return false;
    }
}

// The object without its "text_scale" member.
boost::json::value withoutTextScale(const json::Decoder& in, const boost::json::value* textScale)
{
    boost::json::object rest;
    for (const auto& member : in.value().as_object())
        if (&member.value() != textScale)
            rest.emplace(member.key(), member.value());
    return rest;
}

std::string supportedOr(std::string value, const std::set<std::string>& supported, std::string fallback)
{
    return supported.count(value) ? std::move(value) : std::move(fallback);
}

} // namespace

const std::set<std::string>& AppearanceSettings::supportedSurfaceFinishes()
{
    static const std::set<std::string> finishes{"flat", "metal", "metal_backdrop"};
    return finishes;
}

const std::set<std::string>& AppearanceSettings::supportedAgentTaskChainExpansions()
{
    static const std::set<std::string> expansions{"single", "multiple"};
    return expansions;
}

const std::array<double, 3>& AppearanceSettings::defaultProcessingBaseComponents()
{
    static const auto components = redGreenBlue(AestheticSystem::Colors::defaultProcessingBase());
    return components;
}

const std::array<double, 3>& AppearanceSettings::defaultProcessingAccentComponents()
{
    static const auto components = redGreenBlue(AestheticSystem::Colors::defaultProcessingAccent());
    return components;
}

AestheticUserValues AppearanceSettings::userValues() const
{
    return {
        .backgroundColor = platform::Color::sRGB(backgroundColorRed, backgroundColorGreen, backgroundColorBlue),
        .primaryColor = platform::Color::sRGB(primaryColorRed, primaryColorGreen, primaryColorBlue),
        .secondaryColor = platform::Color::sRGB(secondaryColorRed, secondaryColorGreen, secondaryColorBlue),
        .textColor = platform::Color::sRGB(textColorRed, textColorGreen, textColorBlue),
        .processingBase = platform::Color::sRGB(processingColorRed, processingColorGreen, processingColorBlue),
        .processingAccent =
            platform::Color::sRGB(processingAccentColorRed, processingAccentColorGreen, processingAccentColorBlue),
        .preferredFont = preferredFont,
        .surfaceFinish = surfaceFinish,
        .blueprintReveal = blueprintReveal,
        .agentTaskChainExpansion = agentTaskChainExpansion,
        .textScale = textScale};
}

AppearanceSettings AppearanceSettings::built(AppearanceSettings loose)
{
    loose.agentTaskChainExpansion =
        supportedOr(std::move(loose.agentTaskChainExpansion), supportedAgentTaskChainExpansions(), "single");
    loose.textScale = TextScaleStep::snapped(loose.textScale);
    return loose;
}

AppearanceSettings AppearanceSettings::decode(const json::Decoder& in)
{
    const auto object = in.object();
    AppearanceSettings record;
    if (textScaleReadable(object)) {
        json::decodeFields(object, record);
    } else {
        // A wrong kind under "text_scale" reads as 1.0; the rest of the record still decodes.
        const auto rest = withoutTextScale(in, object.find("text_scale"));
        json::decodeFields(in.nested(rest).object(), record);
    }
    record.surfaceFinish = supportedOr(std::move(record.surfaceFinish), supportedSurfaceFinishes(), "metal_backdrop");
    return built(std::move(record));
}

} // namespace nuvlo
