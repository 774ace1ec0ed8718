// The account credentials kept for the signed-in user.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct StoredAccountCredentials {
    std::string accessToken;
    std::string refreshToken;

    // The vault's form: both tokens required, camelCase keys.
    static constexpr auto fields()
    {
        return json::fields(json::required("accessToken", &StoredAccountCredentials::accessToken),
                            json::required("refreshToken", &StoredAccountCredentials::refreshToken));
    }
};

} // namespace nuvlo
