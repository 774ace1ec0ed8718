#include "Settings/Models/ReactCustomModelsWebView.h"

#include "Settings/Models/CustomModelsPayloadBuilder.h"
#include "Settings/Models/CustomModelsViewModel.h"

namespace nuvlo {

namespace {

boost::json::value probeMetadata(const std::optional<HFModelMetadata>& metadata)
{
    if (!metadata)
        return nullptr;
    return boost::json::object{{"contextWindow", CustomModelsPayloadBuilder::valueOrNull(metadata->contextWindow)},
                               {"modelType", CustomModelsPayloadBuilder::valueOrNull(metadata->modelType)},
                               {"architecture", CustomModelsPayloadBuilder::valueOrNull(metadata->architecture)}};
}

} // namespace

void ReactCustomModelsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto modelId = stringValue(body, "modelId");
    const auto filename = stringValue(body, "filename");
    if (!requestId)
        return malformed(type);
    if (type == "requestCreateModel")
        return fire(onRequestCreateModel, *requestId, body);
    if (type == "requestTestConnection")
        return fire(onRequestTestConnection, *requestId, body);
    if (type == "requestPickLocalFile")
        return fire(onRequestPickLocalFile, *requestId);
    if (type == "requestUpdateModel" && modelId)
        return fire(onRequestUpdateModel, *requestId, *modelId, body);
    const auto deleteFiles = boolValue(body, "deleteFiles");
    const auto clearHFCache = boolValue(body, "clearHFCache");
    if (type == "requestDeleteModel" && modelId && deleteFiles && clearHFCache)
        return fire(onRequestDeleteModel, *requestId, *modelId, *deleteFiles, *clearHFCache);
    if (type == "requestDownloadModel" && modelId && filename)
        return fire(onRequestDownloadModel, *requestId, *modelId, *filename);
    const auto url = stringValue(body, "url");
    if (type == "requestProbeHFRepo" && url)
        return fire(onRequestProbeHFRepo, *requestId, *url);
    const auto repoId = stringValue(body, "repoId");
    if (type == "requestFetchGGUFMetadata" && repoId && filename)
        return fire(onRequestFetchGGUFMetadata, *requestId, *repoId, *filename);
    const auto filePath = stringValue(body, "filePath");
    if (type == "requestFetchLocalGGUFMetadata" && filePath)
        return fire(onRequestFetchLocalGGUFMetadata, *requestId, *filePath);
    malformed(type);
}

SettingsPaneBridge::Body ReactCustomModelsWebView::statePayload(const CustomModelsViewModel& viewModel)
{
    return {{"isLoading", viewModel.isLoading()},
            {"models", CustomModelsPayloadBuilder::makeModelSummaries(viewModel.customModels(), viewModel.downloadProgressMap(),
                                                                      viewModel.downloadStatus())}};
}

void ReactCustomModelsWebView::sendInit(const CustomModelsViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit(statePayload(viewModel));
}

void ReactCustomModelsWebView::sendSnapshot(const CustomModelsViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

void ReactCustomModelsWebView::sendHFProbeResult(const std::string& requestId, const HFProbeResponse& response) const
{
    boost::json::array files;
    for (const auto& file : response.ggufFiles)
        files.push_back(boost::json::object{{"name", file.name},
                                            {"sizeBytes", CustomModelsPayloadBuilder::valueOrNull(file.sizeBytes)},
                                            {"sizeHuman", CustomModelsPayloadBuilder::valueOrNull(file.sizeHuman)}});
    sendEvent({{"type", "hfProbeResult"},
               {"requestId", requestId},
               {"repoId", response.repoId},
               {"ggufFiles", std::move(files)},
               {"modelMetadata", probeMetadata(response.modelMetadata)},
               {"error", CustomModelsPayloadBuilder::valueOrNull(response.error)}});
}

void ReactCustomModelsWebView::sendGGUFMetadataResult(const std::string& requestId,
                                                      const std::optional<GGUFMetadataResponse>& response) const
{
    const auto metadata = response.value_or(GGUFMetadataResponse{});
    sendEvent({{"type", "ggufMetadataResult"},
               {"requestId", requestId},
               {"success", metadata.success},
               {"contextWindow", CustomModelsPayloadBuilder::valueOrNull(metadata.contextWindow)},
               {"architecture", CustomModelsPayloadBuilder::valueOrNull(metadata.architecture)},
               {"modelName", CustomModelsPayloadBuilder::valueOrNull(metadata.modelName)},
               {"error", CustomModelsPayloadBuilder::valueOrNull(metadata.error)}});
}

void ReactCustomModelsWebView::sendLocalFilePicked(const std::string& requestId, const std::string& path) const
{
    sendEvent({{"type", "localFilePicked"}, {"requestId", requestId}, {"path", path}});
}

void ReactCustomModelsWebView::sendLocalFilePickError(const std::string& requestId, const std::string& message) const
{
    sendEvent({{"type", "localFilePickError"}, {"requestId", requestId}, {"message", message}});
}

void ReactCustomModelsWebView::sendConnectionTestResult(const std::string& requestId, bool success,
                                                        const std::string& message) const
{
    sendEvent({{"type", "connectionTestResult"}, {"requestId", requestId}, {"success", success}, {"message", message}});
}

void ReactCustomModelsWebView::sendDownloadProgress(const std::string& modelId, double progress, const std::string& status) const
{
    sendEvent({{"type", "downloadProgress"}, {"modelId", modelId}, {"progress", progress}, {"status", status}});
}

} // namespace nuvlo
