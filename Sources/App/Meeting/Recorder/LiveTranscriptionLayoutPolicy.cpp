#include "App/Meeting/Recorder/LiveTranscriptionLayoutPolicy.h"

#include <algorithm>

namespace nuvlo::meeting {

LiveTranscriptionLayoutPolicy::Size LiveTranscriptionLayoutPolicy::constrainedExpandedSize(Size proposed,
                                                                                          bool sidebarCollapsed,
                                                                                          double companionExtent)
{
    const double minimumWidth = (sidebarCollapsed ? minimumWidthSidebarCollapsed : minimumWidthWithSidebar)
                                + std::max(0.0, companionExtent);
    return {std::max(proposed.width, minimumWidth), std::max(proposed.height, minimumHeight)};
}

} // namespace nuvlo::meeting
