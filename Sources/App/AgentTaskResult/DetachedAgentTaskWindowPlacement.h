// Where a new detached task window goes: beside its source window, on the usable screen area,
// covering the other detached windows as little as it can. Screen points, y upwards.
#pragma once

#include <vector>

#include "Platform/Geometry.h"

namespace nuvlo {

struct DetachedAgentTaskWindowPlacement {
    // Of 20 candidates right and left of the source (tops, then bottoms aligned, stepped 28 points
    // apart), the first free one; else the least covering, nearer the source's centre on a tie.
    static platform::Rect frame(platform::Size windowSize, const platform::Rect& sourceFrame,
                                const platform::Rect& visibleFrame, const std::vector<platform::Rect>& occupiedFrames);
};

} // namespace nuvlo
