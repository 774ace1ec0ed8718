// HTTP/1.1 over plain TCP for the local backend, and over TLS for https (the peer's certificate
// checked for the host against the system's trust store). Calls are awaitables for any executor; the I/O
// runs on the runtime's network thread. Connections are kept alive and reused, a few per host; a
// kept connection the peer closed is retried once on a fresh one for idempotent methods only.
// Redirects are followed here; from the first hop to another origin (scheme, host or port) on,
// the caller's "Authorization", "Cookie" and "Proxy-Authorization" are no longer sent.
// An exchange still in flight when its session or its runtime ends fails as cancelled.
#pragma once

#include <functional>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/HttpRequest.h"
#include "Platform/Network/HttpResponse.h"
#include "Platform/Network/TlsTrust.h"

namespace nuvlo::net {

class InFlightExchanges;
struct HttpSessionShared;

class HttpSession {
public:
    // Called on the network thread for every request that goes out, each redirect hop included,
    // with that hop's URL. It may add headers (authorisation); what it adds does not carry over
    // to the next hop, which starts again from the caller's request.
    using RequestHook = std::function<void(HttpRequest& hop)>;

    explicit HttpSession(RequestHook hook = {}, int maxRedirects = 10, TlsTrust trust = {});
    ~HttpSession();

    // Fails with NetworkError; any HTTP status is a response. 301, 302, 303, 307 and 308 with a
    // Location are followed (303, and 301/302 after a POST, continue as GET without body).
    boost::asio::awaitable<HttpResponse> send(HttpRequest request);
    // The same exchange, with the body delivered line by line while it arrives.
    boost::asio::awaitable<HttpLineStream> streamLines(HttpRequest request);

private:
    // What its exchanges share: each keeps it as long as it runs, however long the session lasts.
    std::shared_ptr<HttpSessionShared> shared_;
    // Its exchanges in flight, cancelled as the session goes.
    std::shared_ptr<InFlightExchanges> inFlight_;
};

} // namespace nuvlo::net
