// One HTTP request as the caller describes it; the session adds Host, User-Agent and Content-Length.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::net {

inline constexpr std::size_t kMiB = std::size_t(1) << 20;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    // Sent as is unless `bodyFile` names a file, which is read whole before anything is sent.
    std::string body;
    std::optional<std::string> bodyFile;
    // The whole exchange, redirects included, on the runtime's clock; for a line stream the head
    // and then each read. Zero means none.
    runtime::Duration timeout = std::chrono::seconds(60);
    // A whole body above this fails with tooLarge.
    std::size_t maxResponseBytes = 64 * kMiB;
    // One line of a line stream above this fails the stream with tooLarge.
    std::size_t maxLineBytes = kMiB;
};

} // namespace nuvlo::net
