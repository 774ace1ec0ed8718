// The backend's list of custom models, by model id.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/CustomModelConfigFromAPI.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CustomModelsListResponse {
    std::map<std::string, CustomModelConfigFromAPI> models;
    std::optional<std::int64_t> count;

    // One configuration per entry, in the map's order.
    std::vector<CustomModelConfig> configs() const;

    static constexpr auto fields()
    {
        using T = CustomModelsListResponse;
        return json::fields(json::required("models", &T::models), json::optional("count", &T::count));
    }
};

} // namespace nuvlo
