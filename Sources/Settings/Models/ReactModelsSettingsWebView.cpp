#include "Settings/Models/ReactModelsSettingsWebView.h"

#include "Settings/Models/ModelDownloadViewModel.h"
#include "Settings/Models/ModelsSettingsPayloadBuilder.h"

namespace nuvlo {

namespace {

std::optional<bool> modelsPaneFlag(const SettingsPaneBridge::Body& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_bool() ? std::optional(value->get_bool()) : std::nullopt;
}

} // namespace

void ReactModelsSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto modelId = stringValue(body, "modelId");
    const auto enabled = modelsPaneFlag(body, "enabled");
    if (requestId && modelId && type == "requestDownloadModel")
        return fire(onRequestDownloadModel, *requestId, *modelId);
    if (requestId && modelId && type == "requestCancelDownload")
        return fire(onRequestCancelDownload, *requestId, *modelId);
    if (requestId && modelId && type == "requestDeleteModel")
        return fire(onRequestDeleteModel, *requestId, *modelId);
    if (requestId && enabled && type == "requestUpdateVisionFallback")
        return fire(onRequestUpdateVisionFallback, *requestId, *enabled);
    if (requestId && enabled && modelId && type == "requestUpdateReasoningFallback")
        return fire(onRequestUpdateReasoningFallback, *requestId, *enabled, *modelId);
    malformed(type);
}

SettingsPaneBridge::Body ReactModelsSettingsWebView::statePayload(const ModelDownloadViewModel& viewModel)
{
    Body state{{"isLoadingModels", !viewModel.isLoaded()},
               {"localVisionFallbackEnabled", viewModel.localVisionFallbackEnabled()},
               {"isLocalVisionFallbackModelInstalled", viewModel.isLocalVisionFallbackModelInstalled()},
               {"reasoningFallbackEnabled", viewModel.reasoningFallbackEnabled()},
               {"reasoningFallbackModelId", viewModel.reasoningFallbackModelId()}};
    const auto groups = [&](ModelCapabilityType capability) {
        return ModelsSettingsPayloadBuilder::makeCapabilityGroups(viewModel.modelGroups(), capability,
                                                                  viewModel.downloadProgress(),
                                                                  viewModel.downloadProgressMetadata());
    };
    state["reasoningGroups"] = groups(ModelCapabilityType::reasoning);
    state["transcriptionGroups"] = groups(ModelCapabilityType::transcription);
    if (const auto memory = viewModel.deviceMemoryGB(); memory && *memory >= 1)
        state["deviceMemoryGB"] = *memory;
    return state;
}

void ReactModelsSettingsWebView::sendInit(const ModelDownloadViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit(statePayload(viewModel));
}

void ReactModelsSettingsWebView::sendSnapshot(const ModelDownloadViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

void ReactModelsSettingsWebView::sendDownloadLogLine(const std::string& modelId, const std::string& message) const
{
    sendEvent({{"type", "downloadLogLine"}, {"modelId", modelId}, {"message", message}});
}

} // namespace nuvlo
