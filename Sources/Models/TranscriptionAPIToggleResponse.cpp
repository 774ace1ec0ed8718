#include "Models/TranscriptionAPIToggleResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

TranscriptionAPIToggleResponse TranscriptionAPIToggleResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.status = object.required<std::string>("status"),
            .apiTranscriptionModelsEnabled = object.required<bool>("api_transcription_models_enabled"),
            .providersEnabled = object.required<std::map<std::string, bool>>("providers_enabled")};
}

boost::json::value TranscriptionAPIToggleResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("status", status)
        .field("api_transcription_models_enabled", apiTranscriptionModelsEnabled)
        .field("providers_enabled", providersEnabled)
        .finish();
}

} // namespace nuvlo
