#include "Models/TranscriptionAPIProviderStatus.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

TranscriptionAPIProviderStatus TranscriptionAPIProviderStatus::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.enabled = object.required<bool>("enabled"),
            .hasKey = object.required<bool>("has_key")};
}

boost::json::value TranscriptionAPIProviderStatus::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enabled", enabled)
        .field("has_key", hasKey)
        .finish();
}

} // namespace nuvlo
