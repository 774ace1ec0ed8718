// The account's token pair, as sign-up, sign-in and refresh answer it.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AuthTokens {
    std::string accessToken;
    std::string refreshToken;
    std::string tokenType;
    std::int64_t expiresIn = 0;

    static constexpr auto fields()
    {
        using T = AuthTokens;
        return json::fields(json::required("access_token", &T::accessToken), json::required("refresh_token", &T::refreshToken),
                            json::required("token_type", &T::tokenType), json::required("expires_in", &T::expiresIn));
    }
};

} // namespace nuvlo
