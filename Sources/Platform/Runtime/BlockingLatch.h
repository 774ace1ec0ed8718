// A one-shot latch for the few bounded blocking waits (a synchronous settings read, the
// shutdown wait). The bound is measured on the runtime's clock, so it is virtual in tests.
#pragma once

#include <condition_variable>
#include <mutex>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::runtime {

class BlockingLatch {
public:
    void open();
    bool isOpen() const;
    // True when the latch opened before `bound` passed on `clock`.
    bool waitFor(Clock& clock, Duration bound);

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace nuvlo::runtime
