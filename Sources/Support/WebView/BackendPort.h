// The backend's port as a page bridge sees it: the number, and whether it came from where the
// backend's tokens may go (a checked port file, a fixed backend address or the readiness wait).
#pragma once

#include <cstdint>
#include <functional>

namespace nuvlo {

struct BackendPort {
    std::int64_t number = 0;
    bool trusted = false;

    // The process client's current port.
    static BackendPort current();
};

// Runs on the main thread.
using BackendPortProvider = std::function<BackendPort()>;

} // namespace nuvlo
