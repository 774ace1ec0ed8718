#include "Settings/ActivityCapture/ReactHomeSettingsWebView.h"

namespace nuvlo {

void ReactHomeSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    bool handled = false;
    if (type == "updateToggle")
        handled = handleToggle(body);
    else if (type == "updateSelectedModel")
        handled = handleModelChoice(onUpdateSelectedModel, body);
    else if (type == "updateSelectedTranscriptionModel")
        handled = handleModelChoice(onUpdateSelectedTranscriptionModel, body);
    else if (type == "openSetupAssistant")
        handled = handleAction(onOpenSetupAssistant, body);
    else if (type == "openPowerUserGuide")
        handled = handleAction(onOpenPowerUserGuide, body);
    else if (type == "reportProblem")
        handled = handleAction(onReportProblem, body);
    if (!handled)
        malformed(type);
}

bool ReactHomeSettingsWebView::handleToggle(const Body& body) const
{
    const auto requestId = stringValue(body, "requestId");
    const auto raw = stringValue(body, "field");
    const auto field = raw ? json::fromRawText<ReactHomeQuickToggleField>(*raw) : std::nullopt;
    auto value = boolValue(body, "value");
    if (const auto number = numberValue(body, "value"))
        value = *number != 0;
    if (!requestId || !field || !value)
        return false;
    fire(onUpdateToggle, *requestId, *field, *value);
    return true;
}

bool ReactHomeSettingsWebView::handleModelChoice(const ModelChoice& callback, const Body& body) const
{
    const auto requestId = stringValue(body, "requestId");
    const auto modelId = stringValue(body, "modelId");
    if (!requestId || !modelId)
        return false;
    fire(callback, *requestId, *modelId);
    return true;
}

bool ReactHomeSettingsWebView::handleAction(const Action& callback, const Body& body) const
{
    const auto requestId = stringValue(body, "requestId");
    if (!requestId)
        return false;
    fire(callback, *requestId);
    return true;
}

} // namespace nuvlo
