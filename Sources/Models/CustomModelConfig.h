// One custom model as the client holds it: a GGUF file the backend runs ("llama_cpp") or a model
// behind an OpenAI-compatible endpoint. The open vocabularies (capabilities, features, their
// configuration, tool and server kinds) are the backend's and pass through unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/AnyCodable.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CustomModelConfig {
    std::string modelId;
    std::string displayName;
    std::string handler;
    std::optional<std::string> baseUrl;
    std::optional<std::string> modelIdentifier;
    std::optional<std::string> modelPath;
    std::optional<std::string> downloadUrl;
    std::int64_t contextWindow = 0;
    std::int64_t maxOutputTokens = 0;
    bool requiresAuth = false;
    std::optional<std::string> apiKeyName;
    std::vector<std::string> capabilities;
    std::vector<std::string> features;
    std::optional<std::map<std::string, json::AnyCodable>> featureConfig;
    std::optional<std::string> toolRendering;
    std::optional<std::string> toolCallFormat;
    std::optional<std::string> serverType;
    std::optional<std::string> description;
    std::optional<std::int64_t> fileSize;
    std::optional<std::string> fileSizeHuman;

    static constexpr auto fields()
    {
        using T = CustomModelConfig;
        return json::fields(json::required("model_id", &T::modelId), json::required("display_name", &T::displayName),
                            json::required("handler", &T::handler), json::optional("base_url", &T::baseUrl),
                            json::optional("model_identifier", &T::modelIdentifier),
                            json::optional("model_path", &T::modelPath), json::optional("download_url", &T::downloadUrl),
                            json::required("context_window", &T::contextWindow),
                            json::required("max_output_tokens", &T::maxOutputTokens),
                            json::required("requires_auth", &T::requiresAuth),
                            json::optional("api_key_name", &T::apiKeyName),
                            json::required("capabilities", &T::capabilities), json::required("features", &T::features),
                            json::optional("feature_config", &T::featureConfig),
                            json::optional("tool_rendering", &T::toolRendering),
                            json::optional("tool_call_format", &T::toolCallFormat),
                            json::optional("server_type", &T::serverType), json::optional("description", &T::description),
                            json::optional("file_size", &T::fileSize),
                            json::optional("file_size_human", &T::fileSizeHuman));
    }
};

} // namespace nuvlo
