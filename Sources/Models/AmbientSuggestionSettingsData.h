// The proactive-suggestion evaluator's settings, whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionSettingsData {
    bool enabled = false;
    double frequencyMinutes = 0;
    double frequencySeconds = 0;
    std::string evaluationModel;
    std::string mode;
    std::vector<std::string> enabledCapabilities;
    std::vector<std::string> autoExecuteCapabilities;
    double minimumConfidence = 0;
    double cooldownMinutes = 0;
    std::vector<std::string> excludedAppNames;
    bool allowCloudEvaluation = false;
    std::optional<WidgetPosition> panelPosition;
    WidgetSize panelSize;
    bool panelVisibleOnLaunch = false;

    static constexpr auto fields()
    {
        using T = AmbientSuggestionSettingsData;
        return json::fields(json::required("enabled", &T::enabled),
                            json::required("frequency_minutes", &T::frequencyMinutes),
                            json::required("frequency_seconds", &T::frequencySeconds),
                            json::required("evaluation_model", &T::evaluationModel), json::required("mode", &T::mode),
                            json::required("enabled_capabilities", &T::enabledCapabilities),
                            json::required("auto_execute_capabilities", &T::autoExecuteCapabilities),
                            json::required("minimum_confidence", &T::minimumConfidence),
                            json::required("cooldown_minutes", &T::cooldownMinutes),
                            json::required("excluded_app_names", &T::excludedAppNames),
                            json::required("allow_cloud_evaluation", &T::allowCloudEvaluation),
                            json::optional("panel_position", &T::panelPosition),
                            json::required("panel_size", &T::panelSize),
                            json::required("panel_visible_on_launch", &T::panelVisibleOnLaunch));
    }
};

} // namespace nuvlo
