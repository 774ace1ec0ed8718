// The account state written to "/settings/auth": absent fields are left out.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AuthSettingsUpdate {
    std::string apiKeyPreference{};
    std::optional<bool> isAuthenticated{};
    std::optional<std::string> userEmail{};

    static constexpr auto fields()
    {
        using T = AuthSettingsUpdate;
        return json::fields(json::required("api_key_preference", &T::apiKeyPreference),
                            json::optional("is_authenticated", &T::isAuthenticated),
                            json::optional("user_email", &T::userEmail));
    }
};

} // namespace nuvlo
