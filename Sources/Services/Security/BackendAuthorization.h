// What counts as a request bound for the backend, and the one place that gives such a request
// the host token.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvlo {

class BackendCredentialStore;

struct BackendAuthorization {
    static constexpr std::string_view tokenHeader = "X-Nuvlo-Token";

    // http or ws, a loopback host, no user information, and the backend's port (80 when none is named).
    static bool isBackendURL(std::string_view url, std::int64_t backendPort);
};

} // namespace nuvlo
