// One entry of the backend's custom-model list, keyed by its model id outside; every key may be
// missing and takes the backend's default then.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/CustomModelConfig.h"
#include "Platform/JSON/AnyCodable.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CustomModelConfigFromAPI {
    std::string displayName;
    std::string handler = "openai_compatible";
    std::optional<std::string> baseUrl;
    std::optional<std::string> modelIdentifier;
    std::optional<std::string> modelPath;
    std::optional<std::string> downloadUrl;
    std::int64_t contextWindow = 4096;
    std::int64_t maxOutputTokens = 4096;
    bool requiresAuth = false;
    std::optional<std::string> apiKeyName;
    std::vector<std::string> capabilities{"reasoning"};
    std::vector<std::string> features;
    std::optional<std::map<std::string, json::AnyCodable>> featureConfig;
    std::optional<std::string> toolRendering;
    std::optional<std::string> toolCallFormat;
    std::optional<std::string> serverType;
    std::optional<std::string> description;
    std::optional<std::int64_t> fileSize;
    std::optional<std::string> fileSizeHuman;

    // The configuration of the model listed under `modelId`; an empty name shows the id.
    CustomModelConfig config(const std::string& modelId) const;

    static constexpr auto fields()
    {
        using T = CustomModelConfigFromAPI;
        return json::fields(json::defaulted("display_name", &T::displayName), json::defaulted("handler", &T::handler),
                            json::optional("base_url", &T::baseUrl),
                            json::optional("model_identifier", &T::modelIdentifier),
                            json::optional("model_path", &T::modelPath), json::optional("download_url", &T::downloadUrl),
                            json::defaulted("context_window", &T::contextWindow),
                            json::defaulted("max_output_tokens", &T::maxOutputTokens),
                            json::defaulted("requires_auth", &T::requiresAuth),
                            json::optional("api_key_name", &T::apiKeyName),
                            json::defaulted("capabilities", &T::capabilities), json::defaulted("features", &T::features),
                            json::optional("feature_config", &T::featureConfig),
                            json::optional("tool_rendering", &T::toolRendering),
                            json::optional("tool_call_format", &T::toolCallFormat),
                            json::optional("server_type", &T::serverType), json::optional("description", &T::description),
                            json::optional("file_size", &T::fileSize),
                            json::optional("file_size_human", &T::fileSizeHuman));
    }
};

} // namespace nuvlo
