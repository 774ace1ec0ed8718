#include "Services/Hotkeys/HotkeyClock.h"

#include <chrono>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo {

runtime::TimePoint hotkeyNow() { return runtime::Runtime::current().clock().now(); }

runtime::Duration hotkeyInterval(double seconds)
{
    return std::chrono::round<runtime::Duration>(std::chrono::duration<double>(seconds));
}

double hotkeySeconds(runtime::Duration interval) { return std::chrono::duration<double>(interval).count(); }

} // namespace nuvlo
