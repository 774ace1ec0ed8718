#include "Platform/Runtime/BlockingLatch.h"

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
    const TimePoint deadline = deadlineAfter(clock.now(), bound);
    std::unique_lock lock(mutex_);
    return clock.blockUntil(lock, opened_, deadline, [this] { return open_; });
}

} // namespace nuvlo::runtime
