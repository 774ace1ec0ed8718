// The outcome of checking one tool connection.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Models/MCPConnection.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct ConnectionStatusResponse {
    // The connection after the check.
    MCPConnection connection;
    std::string status;
    std::string message;
    std::string checkedAt;
    // True when the check renewed the connection's credentials.
    bool refreshedCredentials = false;
    std::optional<std::string> userActionRequired;

    static constexpr auto fields()
    {
        using T = ConnectionStatusResponse;
        return json::fields(json::required("connection", &T::connection), json::required("status", &T::status),
                            json::required("message", &T::message), json::required("checked_at", &T::checkedAt),
                            json::required("refreshed_credentials", &T::refreshedCredentials),
                            json::optional("user_action_required", &T::userActionRequired));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::ConnectionStatusResponse> : nuvlo::json::FieldHash<nuvlo::ConnectionStatusResponse> {};
