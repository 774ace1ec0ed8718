// One cloud model of a provider, as the reasoning API-models pane lists it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Settings/Models/ModelCapabilityType.h"

namespace nuvlo {

struct APIModelInfo {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::string provider;
    std::vector<ModelCapabilityType> capabilities;
    bool isEnabled = false;
    bool isDefaultForReasoning = false;
    bool isDefaultForVision = false;
    bool supportsExtendedThinking = false;
};

} // namespace nuvlo
