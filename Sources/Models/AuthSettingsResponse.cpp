#include "Models/AuthSettingsResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

AuthSettingsResponse AuthSettingsResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.apiKeyPreference = object.required<std::string>("api_key_preference"),
            .isAuthenticated = object.required<bool>("is_authenticated"),
            .userEmail = object.optional<std::string>("user_email")};
}

boost::json::value AuthSettingsResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("api_key_preference", apiKeyPreference)
        .field("is_authenticated", isAuthenticated)
        .field("user_email", userEmail)
        .finish();
}

} // namespace nuvlo
