// The account credentials kept for the signed-in user.
#pragma once

#include <string>

namespace nuvlo {

struct StoredAccountCredentials {
    std::string accessToken;
    std::string refreshToken;

    bool operator==(const StoredAccountCredentials&) const = default;
};

} // namespace nuvlo
