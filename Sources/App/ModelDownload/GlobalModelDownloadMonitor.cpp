#include "App/ModelDownload/GlobalModelDownloadMonitor.h"

#include <utility>

namespace nuvlo {

GlobalModelDownloadMonitor& GlobalModelDownloadMonitor::shared()
{
    static GlobalModelDownloadMonitor monitor;
    return monitor;
}

void GlobalModelDownloadMonitor::wake()
{
    wakeRequested = true;
    if (auto cancel = std::exchange(sleepTask, {}))
        cancel();
}

} // namespace nuvlo
