// A request through the client's one entry (APIClient::send), and what comes back.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Network/HttpRequest.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo {

// What the entry writes to the client's logger, every line through the redactor.
enum class APIExchangeLog {
    none,
    answer,            // "📥 … response from …", "📊 … Status code: …" and, from 400, "❌ Server error (…): …"
    requestAndAnswer,  // "📤 … request to …" (with its body) before sending, then the answer's lines
};

struct APIRequest {
    std::string method = "GET";
    // Beginning with "/", with its query; identifiers in it encoded through URLEncoding.
    std::string path;
    net::HttpHeaders headers;
    std::optional<std::string> body;
    // No byte for this long fails the request: what a request's time-out means.
    runtime::Duration timeout = std::chrono::seconds(60);
    // The whole exchange; zero for no bound beyond `timeout`.
    runtime::Duration exchangeTimeout{};
    // A larger answer fails as too large.
    std::size_t maxResponseBytes = 64 * net::kMiB;
    // First the wait for availability (about 5 s of probes while the backend does not answer).
    bool waitsForBackend = true;
    APIExchangeLog log = APIExchangeLog::none;

    // With the body and "Content-Type: application/json".
    static APIRequest json(std::string method, std::string path, std::string body, runtime::Duration timeout);
};

struct APIResponse {
    int status = 0;
    net::HttpHeaders headers;
    std::string body;
};

} // namespace nuvlo
