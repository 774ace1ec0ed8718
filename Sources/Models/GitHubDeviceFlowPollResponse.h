// One poll of a GitHub device flow: "pending" while the user has not finished, "ok" with the
// connection; any other status ends the flow as a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Models/MCPConnection.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct GitHubDeviceFlowPollResponse {
    std::string status;
    // A new wait in seconds before the next poll.
    std::optional<std::int64_t> interval;
    std::optional<MCPConnection> connection;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = GitHubDeviceFlowPollResponse;
        return json::fields(json::required("status", &T::status), json::optional("interval", &T::interval),
                            json::optional("connection", &T::connection), json::optional("message", &T::message));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::GitHubDeviceFlowPollResponse> : nuvlo::json::FieldHash<nuvlo::GitHubDeviceFlowPollResponse> {};
