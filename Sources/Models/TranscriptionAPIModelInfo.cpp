#include "Models/TranscriptionAPIModelInfo.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

TranscriptionAPIModelInfo TranscriptionAPIModelInfo::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.id = object.required<std::string>("id"),
            .name = object.required<std::string>("name"),
            .displayName = object.required<std::string>("display_name"),
            .provider = object.required<std::string>("provider"),
            .isApiModel = object.required<bool>("is_api_model"),
            .description = object.optional<std::string>("description"),
            .apiModelName = object.optional<std::string>("api_model_name")};
}

boost::json::value TranscriptionAPIModelInfo::encode(const json::Encoder& out) const
{
    return out.object()
        .field("id", id)
        .field("name", name)
        .field("display_name", displayName)
        .field("provider", provider)
        .field("is_api_model", isApiModel)
        .field("description", description)
        .field("api_model_name", apiModelName)
        .finish();
}

} // namespace nuvlo
