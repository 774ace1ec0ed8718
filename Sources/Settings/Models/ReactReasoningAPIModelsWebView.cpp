#include "Settings/Models/ReactReasoningAPIModelsWebView.h"

#include "Settings/Models/APIModelsViewModel.h"
#include "Settings/Models/ReasoningApiModelsPayloadBuilder.h"

namespace nuvlo {

void ReactReasoningAPIModelsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto providerId = stringValue(body, "providerId");
    const auto enabled = boolValue(body, "enabled");
    if (type == "requestToggleMaster" && requestId && enabled)
        return fire(onRequestToggleMaster, *requestId, *enabled);
    if (type == "requestToggleProvider" && requestId && providerId && enabled)
        return fire(onRequestToggleProvider, *requestId, *providerId, *enabled);
    const auto useOwnKey = boolValue(body, "useOwnKey");
    if (type == "requestToggleProviderKeySource" && requestId && providerId && useOwnKey)
        return fire(onRequestToggleProviderKeySource, *requestId, *providerId, *useOwnKey);
    const auto modelId = stringValue(body, "modelId");
    if (type == "requestToggleModel" && requestId && providerId && modelId && enabled)
        return fire(onRequestToggleModel, *requestId, *providerId, *modelId, *enabled);
    const auto key = stringValue(body, "key");
    if (type == "requestSaveApiKey" && requestId && providerId && key)
        return fire(onRequestSaveApiKey, *requestId, *providerId, *key);
    if (type == "requestRemoveApiKey" && requestId && providerId)
        return fire(onRequestRemoveApiKey, *requestId, *providerId);
    malformed(type);
}

SettingsPaneBridge::Body ReactReasoningAPIModelsWebView::statePayload(const APIModelsViewModel& viewModel)
{
    const auto& state = viewModel.state();
    return {{"isLoading", state.isLoading},
            {"useApiModels", state.apiSettings.useApiModels},
            {"providers", ReasoningApiModelsPayloadBuilder::makeProviderSummaries(state.apiProviders)}};
}

void ReactReasoningAPIModelsWebView::sendInit(const APIModelsViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit(statePayload(viewModel));
}

void ReactReasoningAPIModelsWebView::sendSnapshot(const APIModelsViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

} // namespace nuvlo
