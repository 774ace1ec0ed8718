#include "Models/CommunicationStyleProfile.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

CommunicationStyleProfile CommunicationStyleProfile::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.id = object.required<std::string>("id"),
            .user_id = object.required<std::string>("user_id"),
            .context_type = object.required<std::string>("context_type"),
            .style_attributes = object.required<StyleAttributes>("style_attributes"),
            .confidence = object.required<double>("confidence"),
            .sample_count = object.required<std::int64_t>("sample_count"),
            .created_at = object.required<json::Date>("created_at"),
            .updated_at = object.required<json::Date>("updated_at"),
            .last_used_at = object.optional<json::Date>("last_used_at")};
}

boost::json::value CommunicationStyleProfile::encode(const json::Encoder& out) const
{
    return out.object()
        .field("id", id)
        .field("user_id", user_id)
        .field("context_type", context_type)
        .field("style_attributes", style_attributes)
        .field("confidence", confidence)
        .field("sample_count", sample_count)
        .field("created_at", created_at)
        .field("updated_at", updated_at)
        .field("last_used_at", last_used_at)
        .finish();
}

} // namespace nuvlo
