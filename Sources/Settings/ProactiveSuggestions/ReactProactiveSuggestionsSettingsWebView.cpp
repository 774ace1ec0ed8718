#include "Settings/ProactiveSuggestions/ReactProactiveSuggestionsSettingsWebView.h"

#include <boost/json/array.hpp>

namespace nuvlo {

template <class Value, class Read>
bool ReactProactiveSuggestionsSettingsWebView::fireValue(const Intent<Value>& callback, const Body& body, std::string_view key,
                                                         Read read) const
{
    const auto requestId = stringValue(body, "requestId");
    const auto value = read(body, key);
    if (!requestId || !value)
        return false;
    fire(callback, *requestId, *value);
    return true;
}

bool ReactProactiveSuggestionsSettingsWebView::fireCapability(const CapabilityIntent& callback, const Body& body) const
{
    const auto requestId = stringValue(body, "requestId");
    const auto capability = stringValue(body, "capability");
    const auto enabled = boolValue(body, "enabled");
    if (!requestId || !capability || !enabled)
        return false;
    fire(callback, *requestId, *capability, *enabled);
    return true;
}

bool ReactProactiveSuggestionsSettingsWebView::fireNames(const Body& body) const
{
    const auto requestId = stringValue(body, "requestId");
    const auto* list = body.if_contains("excludedAppNames");
    if (!requestId || !list || !list->is_array())
        return false;
    std::vector<std::string> names;
    for (const auto& name : list->get_array()) {
        if (!name.is_string())
            return false;
        names.emplace_back(name.get_string());
    }
    fire(onRequestUpdateExcludedAppNames, *requestId, names);
    return true;
}

void ReactProactiveSuggestionsSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto text = &SettingsPaneBridge::stringValue;
    const auto number = &SettingsPaneBridge::numberValue;
    bool handled = false;
    if (type == "requestUpdateEnabled")
        handled = fireValue(onRequestUpdateEnabled, body, "enabled", &SettingsPaneBridge::boolValue);
    else if (type == "requestUpdateMode")
        handled = fireValue(onRequestUpdateMode, body, "mode", text);
    else if (type == "requestUpdateFrequencySeconds")
        handled = fireValue(onRequestUpdateFrequencySeconds, body, "frequencySeconds", number);
    else if (type == "requestUpdateEvaluationModel")
        handled = fireValue(onRequestUpdateEvaluationModel, body, "evaluationModel", text);
    else if (type == "requestUpdateMinimumConfidence")
        handled = fireValue(onRequestUpdateMinimumConfidence, body, "minimumConfidence", number);
    else if (type == "requestUpdateCooldownMinutes")
        handled = fireValue(onRequestUpdateCooldownMinutes, body, "cooldownMinutes", number);
    else if (type == "requestUpdateEnabledCapability")
        handled = fireCapability(onRequestUpdateEnabledCapability, body);
    else if (type == "requestUpdateAutoExecuteCapability")
        handled = fireCapability(onRequestUpdateAutoExecuteCapability, body);
    else if (type == "requestUpdateExcludedAppNames")
        handled = fireNames(body);
    if (!handled)
        malformed(type);
}

} // namespace nuvlo
