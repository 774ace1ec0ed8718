#include "Services/Hotkeys/HotkeyClock.h"

#include <chrono>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo {

double hotkeySecondsSince1970()
{
    // Whole seconds and the fraction apart, so that a time a quarter second past a whole second
    // is exact and differences of such times are too.
    const auto sinceEpoch = runtime::Runtime::current().clock().wallNow().time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    return double(seconds.count()) + std::chrono::duration<double>(sinceEpoch - seconds).count();
}

} // namespace nuvlo
