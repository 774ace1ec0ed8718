#include "Models/ProviderRequest.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ProviderRequest ProviderRequest::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.enabled = object.required<bool>("enabled"),
            .use_own_api_key = object.required<bool>("use_own_api_key")};
}

boost::json::value ProviderRequest::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enabled", enabled)
        .field("use_own_api_key", use_own_api_key)
        .finish();
}

} // namespace nuvlo
