// What counts as a request bound for the backend, and the one place that gives such a request
// the host token.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvlo {

class BackendCredentialStore;

namespace net {
struct HttpRequest;
}

struct BackendAuthorization {
    static constexpr std::string_view tokenHeader = "X-Nuvlo-Token";

    // http or ws, a loopback host, no user information, and the backend's port (80 when none is named).
    static bool isBackendURL(std::string_view url, std::int64_t backendPort);

    // The HTTP session's request hook, run for every hop of every request: a hop bound for the
    // backend gets the host token unless it carries one already; any other hop carries none.
    static void authorize(net::HttpRequest& hop, std::int64_t backendPort, BackendCredentialStore& credentials);

    // A request for a WebSocket connection, with the token when the URL is the backend's.
    static net::HttpRequest authorizedRequest(std::string_view url, std::int64_t backendPort,
                                              BackendCredentialStore& credentials);
};

} // namespace nuvlo
