// The backend's answer to the end of a Slack sign-in: "ok" means connected.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Models/MCPConnection.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct SlackOAuthCompleteResponse {
    std::string status;
    std::optional<MCPConnection> connection;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = SlackOAuthCompleteResponse;
        return json::fields(json::required("status", &T::status), json::optional("connection", &T::connection),
                            json::optional("message", &T::message));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::SlackOAuthCompleteResponse> : nuvlo::json::FieldHash<nuvlo::SlackOAuthCompleteResponse> {};
