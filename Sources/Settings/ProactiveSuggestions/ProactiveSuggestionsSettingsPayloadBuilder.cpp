#include "Settings/ProactiveSuggestions/ProactiveSuggestionsSettingsPayloadBuilder.h"

#include <boost/json/array.hpp>

#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"

namespace nuvlo {

namespace {

template <class Texts>
boost::json::array suggestionTextArray(const Texts& texts)
{
    boost::json::array array;
    for (const auto& text : texts)
        array.emplace_back(text);
    return array;
}

boost::json::array suggestionModelArray(const std::vector<ActivityCaptureModelInfo>& models)
{
    boost::json::array array;
    for (const auto& model : models)
        array.push_back(boost::json::object{
            {"id", model.id}, {"displayName", model.displayName}, {"provider", model.provider}, {"isLocal", model.isLocal}});
    return array;
}

} // namespace

boost::json::object ProactiveSuggestionsSettingsPayloadBuilder::makeSettingsPayload(const AmbientSuggestionSettingsViewModel& model)
{
    // The sets iterate in ascending order.
    return {{"enabled", model.enabled},
            {"mode", model.mode},
            {"frequencySeconds", model.frequencySeconds},
            {"evaluationModel", model.evaluationModel},
            {"selectedEvaluationModelIsUnavailable", model.selectedEvaluationModelIsUnavailable()},
            {"minimumConfidence", model.minimumConfidence},
            {"cooldownMinutes", model.cooldownMinutes},
            {"enabledCapabilities", suggestionTextArray(model.enabledCapabilities)},
            {"autoExecuteCapabilities", suggestionTextArray(model.autoExecuteCapabilities)},
            {"excludedAppNames", suggestionTextArray(model.excludedAppNames())},
            {"localModels", suggestionModelArray(model.localModels())},
            {"apiModels", suggestionModelArray(model.apiModels())}};
}

boost::json::object ProactiveSuggestionsSettingsPayloadBuilder::statePayload(const AmbientSuggestionSettingsViewModel& model)
{
    boost::json::object state{{"isLoading", model.isLoading}};
    if (!model.isLoading)
        state["settings"] = makeSettingsPayload(model);
    return state;
}

} // namespace nuvlo
