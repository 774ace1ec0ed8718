#include "Models/ToggleRequest.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ToggleRequest ToggleRequest::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.enabled = object.required<bool>("enabled")};
}

boost::json::value ToggleRequest::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enabled", enabled)
        .finish();
}

} // namespace nuvlo
