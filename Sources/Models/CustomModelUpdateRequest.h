// The body that changes a custom model (its id is in the path): only the fields being changed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/AnyCodable.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CustomModelUpdateRequest {
    std::optional<std::string> displayName;
    std::optional<std::string> handler;
    std::optional<std::string> baseUrl;
    std::optional<std::string> modelIdentifier;
    std::optional<std::string> modelPath;
    std::optional<std::string> downloadUrl;
    std::optional<std::int64_t> contextWindow;
    std::optional<std::int64_t> maxOutputTokens;
    std::optional<bool> requiresAuth;
    std::optional<std::string> apiKeyName;
    std::optional<std::string> apiKey;
    std::optional<std::vector<std::string>> capabilities;
    std::optional<std::vector<std::string>> features;
    std::optional<std::map<std::string, json::AnyCodable>> featureConfig;
    std::optional<std::string> toolRendering;
    std::optional<std::string> toolCallFormat;
    std::optional<std::string> serverType;
    std::optional<std::string> description;

    static constexpr auto fields()
    {
        using T = CustomModelUpdateRequest;
        return json::fields(json::optional("display_name", &T::displayName), json::optional("handler", &T::handler),
                            json::optional("base_url", &T::baseUrl),
                            json::optional("model_identifier", &T::modelIdentifier),
                            json::optional("model_path", &T::modelPath), json::optional("download_url", &T::downloadUrl),
                            json::optional("context_window", &T::contextWindow),
                            json::optional("max_output_tokens", &T::maxOutputTokens),
                            json::optional("requires_auth", &T::requiresAuth),
                            json::optional("api_key_name", &T::apiKeyName), json::optional("api_key", &T::apiKey),
                            json::optional("capabilities", &T::capabilities), json::optional("features", &T::features),
                            json::optional("feature_config", &T::featureConfig),
                            json::optional("tool_rendering", &T::toolRendering),
                            json::optional("tool_call_format", &T::toolCallFormat),
                            json::optional("server_type", &T::serverType), json::optional("description", &T::description));
    }
};

} // namespace nuvlo
