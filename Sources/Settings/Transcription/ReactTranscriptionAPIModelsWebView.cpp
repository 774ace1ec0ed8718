#include "Settings/Transcription/ReactTranscriptionAPIModelsWebView.h"

#include "Settings/Transcription/TranscriptionAPIModelsViewModel.h"
#include "Settings/Transcription/TranscriptionApiModelsPayloadBuilder.h"

namespace nuvlo {

void ReactTranscriptionAPIModelsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto enabled = boolValue(body, "enabled");
    const auto modelId = stringValue(body, "modelId");
    const auto key = stringValue(body, "key");
    if (type == "requestToggleMaster" && requestId && enabled)
        fire(onRequestToggleMaster, *requestId, *enabled);
    else if (type == "requestToggleProvider" && requestId && enabled)
        fire(onRequestToggleProvider, *requestId, *enabled);
    else if (type == "requestToggleModel" && requestId && modelId && enabled)
        fire(onRequestToggleModel, *requestId, *modelId, *enabled);
    else if (type == "requestSaveApiKey" && requestId && key)
        fire(onRequestSaveApiKey, *requestId, *key);
    else
        malformed(type);
}

SettingsPaneBridge::Body ReactTranscriptionAPIModelsWebView::statePayload(const TranscriptionAPIModelsViewModel& viewModel)
{
    const auto& state = viewModel.state();
    return {{"isLoading", state.isLoading},
            {"useApiTranscriptionModels", state.useApiTranscriptionModels},
            {"openaiEnabled", state.openaiTranscriptionEnabled},
            {"openaiHasKey", state.openaiHasKey},
            {"models", TranscriptionApiModelsPayloadBuilder::makeModelSummaries(state.models)}};
}

void ReactTranscriptionAPIModelsWebView::sendInit(const TranscriptionAPIModelsViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit(statePayload(viewModel));
}

void ReactTranscriptionAPIModelsWebView::sendSnapshot(const TranscriptionAPIModelsViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

} // namespace nuvlo
