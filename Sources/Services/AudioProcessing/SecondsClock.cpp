#include "Services/AudioProcessing/SecondsClock.h"

#include <chrono>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::audio {

SecondsClock secondsClockOrRuntime(SecondsClock clock)
{
    if (clock)
        return clock;
    return [] {
        const auto now = runtime::Runtime::current().clock().now().time_since_epoch();
        return std::chrono::duration<double>(now).count();
    };
}

} // namespace nuvlo::audio
