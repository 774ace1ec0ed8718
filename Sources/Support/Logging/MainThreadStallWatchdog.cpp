#include "Support/Logging/MainThreadStallWatchdog.h"

namespace nuvlo {

MainThreadStallWatchdog& MainThreadStallWatchdog::shared()
{
    static MainThreadStallWatchdog watchdog;
    return watchdog;
}

} // namespace nuvlo
