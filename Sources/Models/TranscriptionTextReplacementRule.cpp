#include "Models/TranscriptionTextReplacementRule.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

TranscriptionTextReplacementRule TranscriptionTextReplacementRule::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.source = object.required<std::string>("source"),
            .replacement = object.required<std::string>("replacement")};
}

boost::json::value TranscriptionTextReplacementRule::encode(const json::Encoder& out) const
{
    return out.object()
        .field("source", source)
        .field("replacement", replacement)
        .finish();
}

} // namespace nuvlo
