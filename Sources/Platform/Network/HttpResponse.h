// A response read whole, and a response whose body arrives as lines.
#pragma once

#include <string>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo::net {

struct HttpResponse {
    int status = 0;
    std::string reason;
    HttpHeaders headers;
    std::string body;
    std::string url;  // after redirects
};

// Lines come without their line end (LF, CR or CRLF); empty lines are kept, as server-sent events
// need them. The stream ends with the body, fails with a NetworkError, and terminating it (or
// cancelling a wait on it) drops the connection.
struct HttpLineStream {
    int status = 0;
    std::string reason;
    HttpHeaders headers;
    std::string url;
    runtime::AsyncStream<std::string> lines;
};

} // namespace nuvlo::net
