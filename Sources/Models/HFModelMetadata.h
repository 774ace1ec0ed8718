// What a Hugging Face repository says of its model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct HFModelMetadata {
    std::optional<std::int64_t> contextWindow;
    std::optional<std::string> modelType;
    std::optional<std::string> architecture;

    static constexpr auto fields()
    {
        using T = HFModelMetadata;
        return json::fields(json::optional("context_window", &T::contextWindow), json::optional("model_type", &T::modelType),
                            json::optional("architecture", &T::architecture));
    }
};

} // namespace nuvlo
