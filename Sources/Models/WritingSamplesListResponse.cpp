#include "Models/WritingSamplesListResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

WritingSamplesListResponse WritingSamplesListResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.samples = object.required<std::vector<WritingSample>>("samples"),
            .total = object.required<std::int64_t>("total"),
            .limit = object.required<std::int64_t>("limit"),
            .offset = object.required<std::int64_t>("offset")};
}

boost::json::value WritingSamplesListResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("samples", samples)
        .field("total", total)
        .field("limit", limit)
        .field("offset", offset)
        .finish();
}

} // namespace nuvlo
