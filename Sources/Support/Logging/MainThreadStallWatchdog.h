// Reached once by the launch sequence. It detects nothing yet: it holds no state and starts no
// timer, thread or observer.
#pragma once

namespace nuvlo {

class MainThreadStallWatchdog {
public:
    static MainThreadStallWatchdog& shared();

private:
    MainThreadStallWatchdog() = default;
};

} // namespace nuvlo
