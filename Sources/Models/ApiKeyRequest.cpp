#include "Models/ApiKeyRequest.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ApiKeyRequest ApiKeyRequest::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.provider = object.required<std::string>("provider"),
            .key = object.required<std::string>("key")};
}

boost::json::value ApiKeyRequest::encode(const json::Encoder& out) const
{
    return out.object()
        .field("provider", provider)
        .field("key", key)
        .finish();
}

} // namespace nuvlo
