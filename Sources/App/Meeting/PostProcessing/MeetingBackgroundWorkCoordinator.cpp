#include "App/Meeting/PostProcessing/MeetingBackgroundWorkCoordinator.h"

namespace nuvlo::meeting {

void MeetingBackgroundWorkCoordinator::enqueue(MeetingBackgroundWorkRequest request)
{
    if (!active)
        active = std::move(request);
    else
        pending.push_back(std::move(request));
}

} // namespace nuvlo::meeting
