// The backend's list of custom models, by model id. An entry may leave out any key; it then takes
// the backend's default, and a missing or empty name shows the id.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/CustomModelConfig.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct CustomModelsListResponse {
    std::map<std::string, CustomModelConfig> models;
    std::optional<std::int64_t> count;

    // One configuration per entry, in the map's order.
    std::vector<CustomModelConfig> configs() const;

    static CustomModelsListResponse decode(const json::Decoder& in);
};

} // namespace nuvlo
