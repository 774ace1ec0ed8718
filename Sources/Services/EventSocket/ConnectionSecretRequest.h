// The backend's request that the user enter a tool server's secret token, checked: an https
// address with a host and no user information, and a name to show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

namespace nuvlo {

struct ConnectionSecretRequest {
    std::string requestId;
    // As received, not normalised.
    std::string serverUrl;
    // The trimmed "friendly_name", else the address's host.
    std::string friendlyName;
    std::optional<std::string> description;
    std::vector<std::string> existingNames;
    std::optional<std::string> alreadyConnectedAs;

    // None when the request is malformed.
    static std::optional<ConnectionSecretRequest> parse(const boost::json::object& message);
    bool operator==(const ConnectionSecretRequest&) const = default;
};

} // namespace nuvlo
