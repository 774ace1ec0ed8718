// The small answers of the account service: the browser sign-in address, failure bodies and the
// deletion's outcome.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct GoogleAuthStartResponse {
    std::string authorizationUrl;

    static constexpr auto fields()
    {
        return json::fields(json::required("authorization_url", &GoogleAuthStartResponse::authorizationUrl));
    }
};

struct ErrorResponse {
    std::string error;

    static constexpr auto fields() { return json::fields(json::required("error", &ErrorResponse::error)); }
};

// Only the message reaches the user.
struct DeleteAccountBlockedResponse {
    std::string error;
    std::string message;

    static constexpr auto fields()
    {
        using T = DeleteAccountBlockedResponse;
        return json::fields(json::required("error", &T::error), json::required("message", &T::message));
    }
};

struct DeleteAccountResponse {
    bool success = false;
    std::string message;

    static constexpr auto fields()
    {
        using T = DeleteAccountResponse;
        return json::fields(json::required("success", &T::success), json::required("message", &T::message));
    }
};

} // namespace nuvlo
