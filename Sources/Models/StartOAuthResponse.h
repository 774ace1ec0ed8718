// The backend's answer to the start of a browser sign-in for a tool server.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct StartOAuthResponse {
    // Returned by the callback URL at the end of the sign-in.
    std::string state;
    // The page the caller opens in the browser.
    std::string authorizationUrl;

    static constexpr auto fields()
    {
        return json::fields(json::required("state", &StartOAuthResponse::state),
                            json::required("authorization_url", &StartOAuthResponse::authorizationUrl));
    }
};

} // namespace nuvlo
