#include "Models/CustomModelsListResponse.h"

namespace nuvlo {

std::vector<CustomModelConfig> CustomModelsListResponse::configs() const
{
    std::vector<CustomModelConfig> list;
    list.reserve(models.size());
    for (const auto& [id, entry] : models)
        list.push_back(entry.config(id));
    return list;
}

} // namespace nuvlo
