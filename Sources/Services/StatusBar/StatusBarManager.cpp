#include "Services/StatusBar/StatusBarManager.h"

namespace nuvlo {

StatusBarManager::StatusBarManager(ActivityCaptureStateReader readActivityCaptureState)
    : readActivityCaptureState_(std::move(readActivityCaptureState))
{
}

boost::asio::awaitable<void> StatusBarManager::refreshActivityCaptureState()
{
    if (readActivityCaptureState_)
        activityCaptureState_ = co_await readActivityCaptureState_();
    ++activityCaptureRefreshCount_;
}

} // namespace nuvlo
