// The queue of one recorder's background work on its meetings: at most one request runs, the
// others wait in order.
#pragma once

#include <optional>
#include <vector>

#include "App/Meeting/PostProcessing/MeetingBackgroundWorkRequest.h"

namespace nuvlo::meeting {

struct MeetingBackgroundWorkCoordinator {
    std::optional<MeetingBackgroundWorkRequest> active{};
    std::vector<MeetingBackgroundWorkRequest> pending{};

    // Active at once when nothing runs, else waits its turn.
    void enqueue(MeetingBackgroundWorkRequest request);
};

} // namespace nuvlo::meeting
