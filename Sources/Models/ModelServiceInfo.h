// One entry of the reasoning model catalogue (loaded by ModelCatalogue), and the pick of the model a
// model menu preselects.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/ModelServiceSettings.h"

namespace nuvlo {

struct ModelServiceInfo {
    std::string id;
    std::string name;
    std::string displayName;
    std::string provider;
    bool isApiModel = false;

    // The id to preselect: the wanted model by id, then by display name, then the first of the
    // kind in use, then the first of all; nothing for an empty list.
    static std::optional<std::string> getRecommendedModelId(const ModelServiceSettings& settings,
                                                            const std::vector<ModelServiceInfo>& availableModels);

    friend bool operator==(const ModelServiceInfo&, const ModelServiceInfo&) = default;
};

// The meeting features list their analysis models in a record of the same shape, and the reasoning
// settings their selectable reasoning models.
using ReasoningModelInfoVM = ModelServiceInfo;
using ReasoningModelInfo = ModelServiceInfo;

} // namespace nuvlo
