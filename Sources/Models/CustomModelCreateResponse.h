// The answer to adding or changing a custom model: its id and the stored configuration.
#pragma once

#include <map>
#include <string>

#include "Platform/JSON/AnyCodable.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CustomModelCreateResponse {
    std::string modelId;
    std::map<std::string, json::AnyCodable> config;

    static constexpr auto fields()
    {
        using T = CustomModelCreateResponse;
        return json::fields(json::required("model_id", &T::modelId), json::required("config", &T::config));
    }
};

} // namespace nuvlo
