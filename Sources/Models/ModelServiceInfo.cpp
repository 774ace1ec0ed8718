#include "Models/ModelServiceInfo.h"

#include <algorithm>
#include <map>

#include "Models/CanonicalText.h"

namespace nuvlo {

std::optional<std::string> ModelServiceInfo::getRecommendedModelId(const ModelServiceSettings& settings,
                                                                   const std::vector<ModelServiceInfo>& availableModels)
{
    // Later entries overwrite earlier ones, so the last model with a key wins.
    std::map<std::string, std::string, std::less<>> idsById;
    std::map<std::string, std::string, std::less<>> idsByDisplayName;
    for (const auto& model : availableModels) {
        idsById[canonicalComposition(model.id)] = model.id;
        idsByDisplayName[canonicalComposition(model.displayName)] = model.id;
    }
    auto wanted = canonicalComposition(settings.reasoningModel);
    if (auto found = idsById.find(wanted); found != idsById.end())
        return found->second;
    if (auto found = idsByDisplayName.find(wanted); found != idsByDisplayName.end())
        return found->second;
    auto ofKindInUse = std::find_if(availableModels.begin(), availableModels.end(),
                                    [&](const auto& model) { return model.isApiModel == settings.useApiModels; });
    if (ofKindInUse != availableModels.end())
        return ofKindInUse->id;
    if (!availableModels.empty())
        return availableModels.front().id;
    return std::nullopt;
}

} // namespace nuvlo
