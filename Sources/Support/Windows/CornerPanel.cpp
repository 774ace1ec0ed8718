#include "Support/Windows/CornerPanel.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Windows/CustomBorderlessWindow.h"

namespace nuvlo {

CornerPanel::CornerPanel(platform::Size size)
    : size_(size)
{
}

void CornerPanel::orderFrontIfHidden()
{
    auto& server = *platform::environment().windows;
    if (!window_) {
        window_ = CustomBorderlessPanel::make(server, {{0, 0}, size_});
        window_->setLevel(platform::WindowLevel::floating);
    }
    if (window_->isVisible())
        return;
    if (const auto screen = server.mainScreen()) {
        const auto& visible = screen->visibleFrame;
        window_->setFrame({{visible.maxX() - size_.width - screenMargin, visible.minY() + screenMargin},
                           size_});
    }
    window_->orderFront();
}

void CornerPanel::orderOut()
{
    if (window_)
        window_->orderOut();
}

bool CornerPanel::isVisible() const { return window_ && window_->isVisible(); }

} // namespace nuvlo
