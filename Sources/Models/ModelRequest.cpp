#include "Models/ModelRequest.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ModelRequest ModelRequest::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.enabled = object.required<bool>("enabled"),
            .set_as_default_for = object.optional<std::vector<std::string>>("set_as_default_for")};
}

boost::json::value ModelRequest::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enabled", enabled)
        .field("set_as_default_for", set_as_default_for)
        .finish();
}

} // namespace nuvlo
