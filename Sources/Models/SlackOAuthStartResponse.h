// The backend's answer to the start of a Slack sign-in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct SlackOAuthStartResponse {
    std::string state;
    // The Slack page the caller opens in the browser.
    std::string authorizationUrl;
    // Always in the answer, although the request may leave it out.
    std::vector<std::string> requestedScopes;

    static constexpr auto fields()
    {
        using T = SlackOAuthStartResponse;
        return json::fields(json::required("state", &T::state), json::required("authorization_url", &T::authorizationUrl),
                            json::required("requested_scopes", &T::requestedScopes));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::SlackOAuthStartResponse> : nuvlo::json::FieldHash<nuvlo::SlackOAuthStartResponse> {};
