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
    // Both on the runtime's clock; zero means none. `timeout` is the longest time in which no byte
    // moves (connecting, sending, and between reads), so a streamed answer that keeps arriving is
    // never cut off by it; `exchangeTimeout` bounds the whole exchange, redirects and a streamed
    // body included.
    runtime::Duration timeout = std::chrono::seconds(60);
    runtime::Duration exchangeTimeout{};
    // A whole body above this fails with tooLarge.
    std::size_t maxResponseBytes = 64 * kMiB;
    // One line of a line stream above this fails the stream with tooLarge.
    std::size_t maxLineBytes = kMiB;
};

} // namespace nuvlo::net
