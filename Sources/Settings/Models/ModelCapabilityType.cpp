#include "Settings/Models/ModelCapabilityType.h"

namespace nuvlo {

std::string_view rawValue(ModelCapabilityType capability)
{
    switch (capability) {
    case ModelCapabilityType::reasoning: return "reasoning";
    case ModelCapabilityType::vision: return "vision";
    case ModelCapabilityType::transcription: break;
    }
    return "transcription";
}

std::optional<ModelCapabilityType> modelCapabilityType(std::string_view raw)
{
    for (const auto capability : {ModelCapabilityType::reasoning, ModelCapabilityType::vision, ModelCapabilityType::transcription})
        if (rawValue(capability) == raw)
            return capability;
    return std::nullopt;
}

} // namespace nuvlo
