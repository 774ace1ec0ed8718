// The bodies the program sends to the account service.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

// Sign-in and sign-up send the same two members, as the caller gives them.
struct LoginRequest {
    std::string email;
    std::string password;

    static constexpr auto fields()
    {
        return json::fields(json::required("email", &LoginRequest::email), json::required("password", &LoginRequest::password));
    }
};
using RegisterRequest = LoginRequest;

struct RefreshTokenRequest {
    std::string refreshToken;

    static constexpr auto fields() { return json::fields(json::required("refresh_token", &RefreshTokenRequest::refreshToken)); }
};

} // namespace nuvlo
