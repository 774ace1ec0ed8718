#include "Settings/ReasoningMemory/MemoryModelOptions.h"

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

} // namespace nuvlo
