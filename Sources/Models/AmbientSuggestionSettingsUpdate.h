// A partial change of the proactive-suggestion settings: only the fields that are set are sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionSettingsUpdate {
    std::optional<bool> enabled;
    std::optional<double> frequencyMinutes;
    std::optional<double> frequencySeconds;
    std::optional<std::string> evaluationModel;
    std::optional<std::string> mode;
    std::optional<std::vector<std::string>> enabledCapabilities;
    std::optional<std::vector<std::string>> autoExecuteCapabilities;
    std::optional<double> minimumConfidence;
    std::optional<double> cooldownMinutes;
    std::optional<std::vector<std::string>> excludedAppNames;
    std::optional<bool> allowCloudEvaluation;
    std::optional<WidgetPosition> panelPosition;
    std::optional<WidgetSize> panelSize;
    std::optional<bool> panelVisibleOnLaunch;

    static constexpr auto fields()
    {
        using T = AmbientSuggestionSettingsUpdate;
        return json::fields(json::optional("enabled", &T::enabled),
                            json::optional("frequency_minutes", &T::frequencyMinutes),
                            json::optional("frequency_seconds", &T::frequencySeconds),
                            json::optional("evaluation_model", &T::evaluationModel), json::optional("mode", &T::mode),
                            json::optional("enabled_capabilities", &T::enabledCapabilities),
                            json::optional("auto_execute_capabilities", &T::autoExecuteCapabilities),
                            json::optional("minimum_confidence", &T::minimumConfidence),
                            json::optional("cooldown_minutes", &T::cooldownMinutes),
                            json::optional("excluded_app_names", &T::excludedAppNames),
                            json::optional("allow_cloud_evaluation", &T::allowCloudEvaluation),
                            json::optional("panel_position", &T::panelPosition),
                            json::optional("panel_size", &T::panelSize),
                            json::optional("panel_visible_on_launch", &T::panelVisibleOnLaunch));
    }
};

} // namespace nuvlo
