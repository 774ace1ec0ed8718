// The backend's answer to the start of a GitHub device flow: the device authorization of the
// OAuth device grant and the scopes asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct GitHubDeviceFlowStartResponse {
    // What the client polls with; never shown.
    std::string deviceCode;
    // What the user enters on the verification page.
    std::string userCode;
    std::string verificationUri;
    std::int64_t expiresIn = 0;  // seconds
    std::int64_t interval = 0;   // seconds between polls
    std::vector<std::string> requestedScopes;

    static constexpr auto fields()
    {
        using T = GitHubDeviceFlowStartResponse;
        return json::fields(json::required("device_code", &T::deviceCode), json::required("user_code", &T::userCode),
                            json::required("verification_uri", &T::verificationUri),
                            json::required("expires_in", &T::expiresIn), json::required("interval", &T::interval),
                            json::required("requested_scopes", &T::requestedScopes));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::GitHubDeviceFlowStartResponse> : nuvlo::json::FieldHash<nuvlo::GitHubDeviceFlowStartResponse> {};
