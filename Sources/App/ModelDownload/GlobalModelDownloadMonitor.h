// The process-wide poller of the backend's active model downloads, as far as others wake it:
// a wake request makes the poll loop poll again at once.
#pragma once

#include <functional>

namespace nuvlo {

class GlobalModelDownloadMonitor {
public:
    static GlobalModelDownloadMonitor& shared();

    // Read by the poll loop before it waits again.
    bool wakeRequested = false;
    // Cancels the pending wait before the next poll; empty while none is pending.
    std::function<void()> sleepTask;

    // Sets `wakeRequested` and cancels the pending wait.
    void wake();
};

} // namespace nuvlo
