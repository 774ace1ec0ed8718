#include "Settings/ReasoningMemory/MemoryModelOptions.h"

#include <algorithm>
#include <exception>
#include <string>

#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"

namespace nuvlo {

boost::asio::awaitable<std::vector<ReasoningModelInfo>> loadMemoryModelOptions(APIClient& client)
{
    std::vector<ReasoningModelInfo> models;
    try {
        models = ModelCatalogue::installedReasoningModels(co_await client.get("/models/installed"));
    } catch (const std::exception&) {
        co_return models;
    }
    try {
        const auto body = co_await client.get("/settings/api_models/reasoning");
        if (ModelCatalogue::apiModelsEnabled(body))
            for (auto& model : ModelCatalogue::apiReasoningModels(body))
                models.push_back(std::move(model));
    } catch (const std::exception&) {
    }
    co_return models;
}

std::vector<ActivityCaptureModelInfo> modelChoicesLocalFirst(std::vector<ReasoningModelInfo> models)
{
    ModelCatalogue::sortByDisplayName(models);
    std::stable_partition(models.begin(), models.end(), [](const auto& model) { return !model.isApiModel; });
    std::vector<ActivityCaptureModelInfo> choices;
    for (auto& model : models)
        choices.push_back({std::move(model.id), std::move(model.displayName), std::move(model.provider), !model.isApiModel});
    return choices;
}

} // namespace nuvlo
