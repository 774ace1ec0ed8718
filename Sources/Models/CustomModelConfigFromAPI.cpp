#include "Models/CustomModelConfigFromAPI.h"

namespace nuvlo {

CustomModelConfig CustomModelConfigFromAPI::config(const std::string& modelId) const
{
    return {.modelId = modelId,
            .displayName = displayName.empty() ? modelId : displayName,
            .handler = handler,
            .baseUrl = baseUrl,
            .modelIdentifier = modelIdentifier,
            .modelPath = modelPath,
            .downloadUrl = downloadUrl,
            .contextWindow = contextWindow,
            .maxOutputTokens = maxOutputTokens,
            .requiresAuth = requiresAuth,
            .apiKeyName = apiKeyName,
            .capabilities = capabilities,
            .features = features,
            .featureConfig = featureConfig,
            .toolRendering = toolRendering,
            .toolCallFormat = toolCallFormat,
            .serverType = serverType,
            .description = description,
            .fileSize = fileSize,
            .fileSizeHuman = fileSizeHuman};
}

} // namespace nuvlo
