// The account state the backend keeps under "/settings/auth".
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AuthSettingsResponse {
    // The raw text of the account service's key preference, passed through.
    std::string apiKeyPreference{};
    bool isAuthenticated = false;
    std::optional<std::string> userEmail{};

    static constexpr auto fields()
    {
        using T = AuthSettingsResponse;
        return json::fields(json::required("api_key_preference", &T::apiKeyPreference),
                            json::required("is_authenticated", &T::isAuthenticated),
                            json::optional("user_email", &T::userEmail));
    }
};

} // namespace nuvlo
