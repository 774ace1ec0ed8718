#include "Models/ModelServiceSettings.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

// Field keys are camelCase; /settings/models is decoded with snake-case key conversion.
ModelServiceSettings ModelServiceSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.persistenceDuration = object.required<std::int64_t>("persistenceDuration"),
            .visionModel = object.required<std::string>("visionModel"),
            .languageModel = object.required<std::string>("languageModel"),
            .reasoningModel = object.required<std::string>("reasoningModel"),
            .transcriptionModel = object.required<std::string>("transcriptionModel"),
            .useApiModels = object.required<bool>("useApiModels")};
}

boost::json::value ModelServiceSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("persistenceDuration", persistenceDuration)
        .field("visionModel", visionModel)
        .field("languageModel", languageModel)
        .field("reasoningModel", reasoningModel)
        .field("transcriptionModel", transcriptionModel)
        .field("useApiModels", useApiModels)
        .finish();
}

} // namespace nuvlo
