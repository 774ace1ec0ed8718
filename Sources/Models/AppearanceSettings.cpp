#include "Models/AppearanceSettings.h"

#include <boost/container_hash/hash.hpp>

#include "Platform/JSON/Coding.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/TextScaleStep.h"

std::size_t std::hash<nuvlo::AppearanceSettings>::operator()(const nuvlo::AppearanceSettings& s) const noexcept
{
    std::size_t seed = 0;
    for (const double channel :
         {s.backgroundColorRed, s.backgroundColorGreen, s.backgroundColorBlue, s.primaryColorRed, s.primaryColorGreen,
          s.primaryColorBlue, s.secondaryColorRed, s.secondaryColorGreen, s.secondaryColorBlue, s.textColorRed,
          s.textColorGreen, s.textColorBlue, s.textScale, s.processingColorRed, s.processingColorGreen,
          s.processingColorBlue, s.processingAccentColorRed, s.processingAccentColorGreen, s.processingAccentColorBlue})
        boost::hash_combine(seed, channel);
    boost::hash_combine(seed, s.surfaceFinish);
    boost::hash_combine(seed, s.blueprintReveal);
    boost::hash_combine(seed, s.agentTaskChainExpansion);
    boost::hash_combine(seed, s.preferredFont);
    return seed;
}

namespace nuvlo {

namespace {

std::array<double, 3> redGreenBlue(const platform::Color& color)
{
    const auto components = color.components().value();
    return {components.red, components.green, components.blue};
}

// A wrong kind under "text_scale" reads as 1.0; the rest of the record still decodes.
double forgivingTextScale(const json::ObjectDecoder& object)
{
    try {
        return object.valueOr<double>("text_scale", 1.0);
    } catch (const json::DecodingError&) {
        return 1.0;
    }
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

AppearanceSettings AppearanceSettings::built(AppearanceSettings loose)
{
    loose.agentTaskChainExpansion =
        supportedOr(std::move(loose.agentTaskChainExpansion), supportedAgentTaskChainExpansions(), "single");
    loose.textScale = TextScaleStep::snapped(loose.textScale);
    return loose;
}

AppearanceSettings AppearanceSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    const AppearanceSettings d;
    return {
        .backgroundColorRed = object.valueOr("background_color_red", d.backgroundColorRed),
        .backgroundColorGreen = object.valueOr("background_color_green", d.backgroundColorGreen),
        .backgroundColorBlue = object.valueOr("background_color_blue", d.backgroundColorBlue),
        .primaryColorRed = object.valueOr("primary_color_red", d.primaryColorRed),
        .primaryColorGreen = object.valueOr("primary_color_green", d.primaryColorGreen),
        .primaryColorBlue = object.valueOr("primary_color_blue", d.primaryColorBlue),
        .secondaryColorRed = object.valueOr("secondary_color_red", d.secondaryColorRed),
        .secondaryColorGreen = object.valueOr("secondary_color_green", d.secondaryColorGreen),
        .secondaryColorBlue = object.valueOr("secondary_color_blue", d.secondaryColorBlue),
        .textColorRed = object.valueOr("text_color_red", d.textColorRed),
        .textColorGreen = object.valueOr("text_color_green", d.textColorGreen),
        .textColorBlue = object.valueOr("text_color_blue", d.textColorBlue),
        .surfaceFinish = supportedOr(object.valueOr("surface_finish", d.surfaceFinish), supportedSurfaceFinishes(),
                                     "metal_backdrop"),
        .blueprintReveal = object.valueOr("blueprint_reveal", d.blueprintReveal),
        .agentTaskChainExpansion = supportedOr(object.valueOr("agent_task_chain_expansion", d.agentTaskChainExpansion),
                                               supportedAgentTaskChainExpansions(), "single"),
        .textScale = TextScaleStep::snapped(forgivingTextScale(object)),
        .processingColorRed = object.valueOr("processing_color_red", d.processingColorRed),
        .processingColorGreen = object.valueOr("processing_color_green", d.processingColorGreen),
        .processingColorBlue = object.valueOr("processing_color_blue", d.processingColorBlue),
        .processingAccentColorRed = object.valueOr("processing_accent_color_red", d.processingAccentColorRed),
        .processingAccentColorGreen = object.valueOr("processing_accent_color_green", d.processingAccentColorGreen),
        .processingAccentColorBlue = object.valueOr("processing_accent_color_blue", d.processingAccentColorBlue),
        .preferredFont = object.valueOr("preferred_font", d.preferredFont),
    };
}

boost::json::value AppearanceSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("background_color_red", backgroundColorRed)
        .field("background_color_green", backgroundColorGreen)
        .field("background_color_blue", backgroundColorBlue)
        .field("primary_color_red", primaryColorRed)
        .field("primary_color_green", primaryColorGreen)
        .field("primary_color_blue", primaryColorBlue)
        .field("secondary_color_red", secondaryColorRed)
        .field("secondary_color_green", secondaryColorGreen)
        .field("secondary_color_blue", secondaryColorBlue)
        .field("text_color_red", textColorRed)
        .field("text_color_green", textColorGreen)
        .field("text_color_blue", textColorBlue)
        .field("surface_finish", surfaceFinish)
        .field("blueprint_reveal", blueprintReveal)
        .field("agent_task_chain_expansion", agentTaskChainExpansion)
        .field("text_scale", textScale)
        .field("processing_color_red", processingColorRed)
        .field("processing_color_green", processingColorGreen)
        .field("processing_color_blue", processingColorBlue)
        .field("processing_accent_color_red", processingAccentColorRed)
        .field("processing_accent_color_green", processingAccentColorGreen)
        .field("processing_accent_color_blue", processingAccentColorBlue)
        .field("preferred_font", preferredFont)
        .finish();
}

} // namespace nuvlo
