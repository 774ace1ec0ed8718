// Single-sequence objects (task scopes, event subjects, observable values) record the thread they
// were made on and fail at once when used from another, instead of racing.
#pragma once

#include <thread>

namespace nuvlo::runtime {

class SequenceCheck {
public:
    // Throws std::logic_error naming `type` when called off the sequence.
    void verify(const char* type) const
    {
        if (std::this_thread::get_id() != owner_)
            fail(type);
    }

private:
    [[noreturn]] static void fail(const char* type);

    std::thread::id owner_ = std::this_thread::get_id();
};

} // namespace nuvlo::runtime
