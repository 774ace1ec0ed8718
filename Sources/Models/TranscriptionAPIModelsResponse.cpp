#include "Models/TranscriptionAPIModelsResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

TranscriptionAPIModelsResponse TranscriptionAPIModelsResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.status = object.required<std::string>("status"),
            .models = object.required<std::vector<TranscriptionAPIModelInfo>>("models"),
            .apiTranscriptionModelsEnabled = object.required<bool>("api_transcription_models_enabled"),
            .currentModel = object.required<std::string>("current_model"),
            .providers = object.optional<std::map<std::string, TranscriptionAPIProviderStatus>>("providers")};
}

boost::json::value TranscriptionAPIModelsResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("status", status)
        .field("models", models)
        .field("api_transcription_models_enabled", apiTranscriptionModelsEnabled)
        .field("current_model", currentModel)
        .field("providers", providers)
        .finish();
}

} // namespace nuvlo
