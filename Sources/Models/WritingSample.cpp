#include "Models/WritingSample.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

WritingSample WritingSample::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.id = object.required<std::string>("id"),
            .user_id = object.required<std::string>("user_id"),
            .source_type = object.required<std::string>("source_type"),
            .context_type = object.required<std::string>("context_type"),
            .app_name = object.optional<std::string>("app_name"),
            .content = object.required<std::string>("content"),
            .content_hash = object.required<std::string>("content_hash"),
            .recipient = object.optional<std::string>("recipient"),
            .subject = object.optional<std::string>("subject"),
            .relationship_type = object.optional<std::string>("relationship_type"),
            .was_edited = object.required<bool>("was_edited"),
            .edit_distance = object.optional<std::int64_t>("edit_distance"),
            .created_at = object.required<json::Date>("created_at")};
}

boost::json::value WritingSample::encode(const json::Encoder& out) const
{
    return out.object()
        .field("id", id)
        .field("user_id", user_id)
        .field("source_type", source_type)
        .field("context_type", context_type)
        .field("app_name", app_name)
        .field("content", content)
        .field("content_hash", content_hash)
        .field("recipient", recipient)
        .field("subject", subject)
        .field("relationship_type", relationship_type)
        .field("was_edited", was_edited)
        .field("edit_distance", edit_distance)
        .field("created_at", created_at)
        .finish();
}

} // namespace nuvlo
