// A small floating panel that shows at the bottom right of the main screen's visible frame, as
// the download, scheduled-run and detected-meeting panels do. Main thread only.
#pragma once

#include <memory>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class CornerPanel {
public:
    static constexpr double screenMargin = 20;

    explicit CornerPanel(platform::Size size);

    // Made on first use; when hidden, it is placed in the corner and ordered front.
    void orderFrontIfHidden();
    // Ordered out; it stays made.
    void orderOut();
    bool isVisible() const;

    // None until first shown.
    const std::shared_ptr<platform::Window>& window() const { return window_; }

private:
    platform::Size size_;
    std::shared_ptr<platform::Window> window_;
};

} // namespace nuvlo
