#include "Models/UserProfile.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

UserProfile UserProfile::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.id = object.required<std::string>("id"),
            .full_name = object.optional<std::string>("full_name"),
            .preferred_name = object.optional<std::string>("preferred_name"),
            .email = object.optional<std::string>("email"),
            .job_title = object.optional<std::string>("job_title"),
            .company_name = object.optional<std::string>("company_name"),
            .industry = object.optional<std::string>("industry"),
            .default_formality = object.optional<FormalityLevel>("default_formality"),
            .default_tone = object.optional<ToneType>("default_tone"),
            .custom_instructions = object.optional<std::string>("custom_instructions"),
            .created_at = object.optional<json::Date>("created_at"),
            .updated_at = object.optional<json::Date>("updated_at"),
            .profile_version = object.optional<std::int64_t>("profile_version")};
}

boost::json::value UserProfile::encode(const json::Encoder& out) const
{
    return out.object()
        .field("id", id)
        .field("full_name", full_name)
        .field("preferred_name", preferred_name)
        .field("email", email)
        .field("job_title", job_title)
        .field("company_name", company_name)
        .field("industry", industry)
        .field("default_formality", default_formality)
        .field("default_tone", default_tone)
        .field("custom_instructions", custom_instructions)
        .field("created_at", created_at)
        .field("updated_at", updated_at)
        .field("profile_version", profile_version)
        .finish();
}

} // namespace nuvlo
