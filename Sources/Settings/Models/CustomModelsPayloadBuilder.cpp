#include "Settings/Models/CustomModelsPayloadBuilder.h"

#include <boost/json/object.hpp>

namespace nuvlo {

namespace {

boost::json::array customModelTexts(const std::vector<std::string>& texts) { return boost::json::array(texts.begin(), texts.end()); }

bool needsDownload(const CustomModelConfig& model)
{
    return model.handler == "llama_cpp" && model.downloadUrl && (!model.modelPath || model.modelPath->empty());
}

boost::json::object customModelSummary(const CustomModelConfig& model)
{
    return {{"modelId", model.modelId},
            {"displayName", model.displayName},
            {"handler", model.handler},
            {"isLocal", model.handler == "llama_cpp"},
            {"baseUrl", CustomModelsPayloadBuilder::valueOrNull(model.baseUrl)},
            {"modelIdentifier", CustomModelsPayloadBuilder::valueOrNull(model.modelIdentifier)},
            {"modelPath", CustomModelsPayloadBuilder::valueOrNull(model.modelPath)},
            {"downloadUrl", CustomModelsPayloadBuilder::valueOrNull(model.downloadUrl)},
            {"contextWindow", model.contextWindow},
            {"maxOutputTokens", model.maxOutputTokens},
            {"requiresAuth", model.requiresAuth},
            {"capabilities", customModelTexts(model.capabilities)},
            {"features", customModelTexts(model.features)},
            {"toolRendering", CustomModelsPayloadBuilder::valueOrNull(model.toolRendering)},
            {"toolCallFormat", CustomModelsPayloadBuilder::valueOrNull(model.toolCallFormat)},
            {"serverType", CustomModelsPayloadBuilder::valueOrNull(model.serverType)},
            {"description", CustomModelsPayloadBuilder::valueOrNull(model.description)},
            {"fileSize", CustomModelsPayloadBuilder::valueOrNull(model.fileSize)},
            {"fileSizeHuman", CustomModelsPayloadBuilder::valueOrNull(model.fileSizeHuman)},
            {"needsDownload", needsDownload(model)}};
}

} // namespace

boost::json::array CustomModelsPayloadBuilder::makeModelSummaries(const std::vector<CustomModelConfig>& models,
                                                                  const ProgressMap& progress, const StatusMap& status)
{
    boost::json::array summaries;
    for (const auto& model : models) {
        auto summary = customModelSummary(model);
        if (const auto found = progress.find(model.modelId); found != progress.end())
            summary["downloadProgress"] = found->second;
        if (const auto found = status.find(model.modelId); found != status.end())
            summary["downloadStatus"] = found->second;
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

std::pair<CustomModelsPayloadBuilder::Snapshot, CustomModelsPayloadBuilder::Snapshot>
CustomModelsPayloadBuilder::changedDownloadProgress(const Snapshot& previous, const ProgressMap& progress,
                                                    const StatusMap& status)
{
    Snapshot snapshot;
    for (const auto& [id, value] : progress)
        snapshot[id] = {value, "downloading"};
    for (const auto& [id, text] : status)
        snapshot[id].status = text;
    Snapshot changes;
    for (const auto& [id, entry] : snapshot) {
        const auto before = previous.find(id);
        if (before == previous.end() || before->second.progress != entry.progress || before->second.status != entry.status)
            changes[id] = entry;
    }
    return {std::move(snapshot), std::move(changes)};
}

} // namespace nuvlo
