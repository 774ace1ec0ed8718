// The header metadata of a GGUF file, from a repository or from disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct GGUFMetadataResponse {
    bool success = false;
    std::optional<std::string> filename;
    std::optional<std::int64_t> contextWindow;
    std::optional<std::string> architecture;
    std::optional<std::string> modelName;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = GGUFMetadataResponse;
        return json::fields(json::required("success", &T::success), json::optional("filename", &T::filename),
                            json::optional("context_window", &T::contextWindow),
                            json::optional("architecture", &T::architecture), json::optional("model_name", &T::modelName),
                            json::optional("error", &T::error));
    }
};

} // namespace nuvlo
