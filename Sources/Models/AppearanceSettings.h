// The user's appearance choices as the backend keeps them under "/settings/appearance": colours
// (sRGB channel intensities, not clamped), surface finish, blueprint reveal, agent-task chain
// expansion, text scale (always one of the five steps once read or built) and preferred font.
#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/FieldHash.h"
#include "Platform/JSON/Fields.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo {

struct AppearanceSettings {
    double backgroundColorRed = 1.0;
    double backgroundColorGreen = 1.0;
    double backgroundColorBlue = 1.0;
    double primaryColorRed = 0.0;
    double primaryColorGreen = 0.188;
    double primaryColorBlue = 0.529;
    double secondaryColorRed = 0.2;
    double secondaryColorGreen = 0.333;
    double secondaryColorBlue = 0.608;
    double textColorRed = 0.0;
    double textColorGreen = 0.0;
    double textColorBlue = 0.0;
    std::string surfaceFinish = "metal_backdrop";
    bool blueprintReveal = true;
    std::string agentTaskChainExpansion = "single";
    double textScale = 1.0;
    double processingColorRed = defaultProcessingBaseComponents()[0];
    double processingColorGreen = defaultProcessingBaseComponents()[1];
    double processingColorBlue = defaultProcessingBaseComponents()[2];
    double processingAccentColorRed = defaultProcessingAccentComponents()[0];
    double processingAccentColorGreen = defaultProcessingAccentComponents()[1];
    double processingAccentColorBlue = defaultProcessingAccentComponents()[2];
    std::string preferredFont = "Helvetica-Light";

    static const std::set<std::string>& supportedSurfaceFinishes();
    static const std::set<std::string>& supportedAgentTaskChainExpansions();
    // Red, green and blue of the fixed default processing colours.
    static const std::array<double, 3>& defaultProcessingBaseComponents();
    static const std::array<double, 3>& defaultProcessingAccentComponents();

    // A record built from loose values: an unknown chain expansion becomes "single" and the text
    // scale is snapped to its step; the surface finish is left for the caller to check.
    static AppearanceSettings built(AppearanceSettings loose);
    // The values the aesthetic system shows.
    AestheticUserValues userValues() const;

    // Every key may be absent or null; a wrong kind fails, except "text_scale", which then reads 1.0.
    // An unsupported finish or chain expansion and an off-step text scale are normalised.
    static AppearanceSettings decode(const json::Decoder& in);

    static constexpr auto fields()
    {
        using T = AppearanceSettings;
        return json::fields(
                           json::defaulted("background_color_red", &T::backgroundColorRed),
                           json::defaulted("background_color_green", &T::backgroundColorGreen),
                           json::defaulted("background_color_blue", &T::backgroundColorBlue),
                           json::defaulted("primary_color_red", &T::primaryColorRed),
                           json::defaulted("primary_color_green", &T::primaryColorGreen),
                           json::defaulted("primary_color_blue", &T::primaryColorBlue),
                           json::defaulted("secondary_color_red", &T::secondaryColorRed),
                           json::defaulted("secondary_color_green", &T::secondaryColorGreen),
                           json::defaulted("secondary_color_blue", &T::secondaryColorBlue),
                           json::defaulted("text_color_red", &T::textColorRed),
                           json::defaulted("text_color_green", &T::textColorGreen),
                           json::defaulted("text_color_blue", &T::textColorBlue),
                           json::defaulted("surface_finish", &T::surfaceFinish),
                           json::defaulted("blueprint_reveal", &T::blueprintReveal),
                           json::defaulted("agent_task_chain_expansion", &T::agentTaskChainExpansion),
                           json::defaulted("text_scale", &T::textScale),
                           json::defaulted("processing_color_red", &T::processingColorRed),
                           json::defaulted("processing_color_green", &T::processingColorGreen),
                           json::defaulted("processing_color_blue", &T::processingColorBlue),
                           json::defaulted("processing_accent_color_red", &T::processingAccentColorRed),
                           json::defaulted("processing_accent_color_green", &T::processingAccentColorGreen),
                           json::defaulted("processing_accent_color_blue", &T::processingAccentColorBlue),
                           json::defaulted("preferred_font", &T::preferredFont));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::AppearanceSettings> : nuvlo::json::FieldHash<nuvlo::AppearanceSettings> {};
