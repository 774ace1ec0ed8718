// What counts as a request bound for the backend, and the one place that gives such a request
// the host token.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/BackendToken.h"

namespace nuvlo {

class BackendCredentialStore;

namespace net {
struct HttpRequest;
}

struct BackendAuthorization {
    static constexpr std::string_view tokenHeader = BackendToken::header;

    // http or ws, a loopback host, no user information, and the backend's port (80 when none is named).
    static bool isBackendURL(std::string_view url, std::int64_t backendPort);

    // The HTTP session's request hook, run for every hop of every request: a hop bound for the
    // backend at its trusted port gets the host token unless it carries one already; any other
    // hop carries none. Without a trusted port (the client only assumes the default one), no hop
    // gets the token.
    static void authorize(net::HttpRequest& hop, std::optional<std::int64_t> trustedPort,
                          BackendCredentialStore& credentials);

    // A request for a WebSocket connection, with the token when the URL is the backend's at its
    // trusted port; a 60 s time-out.
    static net::HttpRequest authorizedRequest(std::string_view url, std::optional<std::int64_t> trustedPort,
                                              BackendCredentialStore& credentials);
};

} // namespace nuvlo
