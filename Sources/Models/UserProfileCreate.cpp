#include "Models/UserProfileCreate.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

UserProfileCreate UserProfileCreate::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.full_name = object.optional<std::string>("full_name"),
            .preferred_name = object.optional<std::string>("preferred_name"),
            .email = object.optional<std::string>("email"),
            .job_title = object.optional<std::string>("job_title"),
            .company_name = object.optional<std::string>("company_name"),
            .industry = object.optional<std::string>("industry"),
            .default_formality = object.optional<std::string>("default_formality"),
            .default_tone = object.optional<std::string>("default_tone"),
            .custom_instructions = object.optional<std::string>("custom_instructions")};
}

boost::json::value UserProfileCreate::encode(const json::Encoder& out) const
{
    return out.object()
        .field("full_name", full_name)
        .field("preferred_name", preferred_name)
        .field("email", email)
        .field("job_title", job_title)
        .field("company_name", company_name)
        .field("industry", industry)
        .field("default_formality", default_formality)
        .field("default_tone", default_tone)
        .field("custom_instructions", custom_instructions)
        .finish();
}

} // namespace nuvlo
