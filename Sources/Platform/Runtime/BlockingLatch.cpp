#include "Platform/Runtime/BlockingLatch.h"

#include <algorithm>

namespace nuvlo::runtime {

void BlockingLatch::open()
{
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

bool BlockingLatch::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

bool BlockingLatch::waitFor(Clock& clock, Duration bound)
{
    const TimePoint deadline = clock.now() + bound;
    std::unique_lock lock(mutex_);
    while (!open_) {
        const TimePoint now = clock.now();
        if (now >= deadline)
            return false;
        opened_.wait_for(lock, std::min(deadline - now, clock.blockingWaitSlice()));
    }
    return true;
}

} // namespace nuvlo::runtime
