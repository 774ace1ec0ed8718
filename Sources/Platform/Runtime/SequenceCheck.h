// Single-sequence objects (task scopes, event subjects, observable values) belong to the thread
// that first uses them (a task scope: the one that makes it) and fail at once when used from
// another, instead of racing.
#pragma once

#include <atomic>
#include <thread>

namespace nuvlo::runtime {

class SequenceCheck {
public:
    SequenceCheck() = default;
    // A copy belongs to whoever uses it first.
    SequenceCheck(const SequenceCheck&) {}
    SequenceCheck& operator=(const SequenceCheck&) { return *this; }

    // Binds to the calling thread on first use; throws std::logic_error naming `type` when
    // called from any other thread after that.
    void verify(const char* type) const
    {
        const auto self = std::this_thread::get_id();
        std::thread::id owner;
        if (!owner_.compare_exchange_strong(owner, self) && owner != self)
            fail(type);
    }

private:
    [[noreturn]] static void fail(const char* type);

    mutable std::atomic<std::thread::id> owner_{};
};

} // namespace nuvlo::runtime
