// What a page bridge knows of the backend, from its caller: the port (the number, and whether it
// came from where the backend's tokens may go: a checked port file, a fixed backend address or
// the readiness wait) and the web-view token.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nuvlo {

struct BackendPort {
    std::int64_t number = 0;
    bool trusted = false;
};

// Runs on the main thread.
using BackendPortProvider = std::function<BackendPort()>;
// The current web-view token; none while the backend's credentials are not at hand. Main thread.
using WebviewTokenProvider = std::function<std::optional<std::string>()>;

} // namespace nuvlo
