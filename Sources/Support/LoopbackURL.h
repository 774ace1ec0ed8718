// The one rule for a fixed backend address (a validation manifest's, or --backend-url): it hands
// the host token to whatever answers there, so only a plain loopback address with a port passes.
#pragma once

#include <string_view>

namespace nuvlo {

// "http", an address read as written (net::URLAddress) with the host "localhost" or "127.0.0.1"
// (any case) and a port, no user or password, a path that is empty or "/", and no query or
// fragment.
bool isLoopbackBackendURL(std::string_view url);

} // namespace nuvlo
