// The smallest size the expanded meeting window may take, in points.
#pragma once

namespace nuvlo::meeting {

struct LiveTranscriptionLayoutPolicy {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    static constexpr double minimumWidthWithSidebar = 826;
    static constexpr double minimumWidthSidebarCollapsed = 480;
    static constexpr double minimumHeight = 606;

    // A companion pane beside the window widens the minimum by its extent.
    static Size constrainedExpandedSize(Size proposed, bool sidebarCollapsed, double companionExtent);
};

} // namespace nuvlo::meeting
