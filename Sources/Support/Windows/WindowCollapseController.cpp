#include "Support/Windows/WindowCollapseController.h"

#include <algorithm>
#include <cmath>

#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/TextScaleStep.h"

namespace nuvlo {

WindowCollapseController::WindowCollapseController(const std::shared_ptr<platform::Window>& window,
                                                   platform::Size compactSize, platform::Size fallbackExpandedSize,
                                                   std::function<double()> textScaleProvider)
    : window_(window)
    , compactSize_(compactSize)
    , fallbackExpandedSize_(fallbackExpandedSize)
    , textScaleProvider_(textScaleProvider ? std::move(textScaleProvider)
                                           : std::function<double()>([] { return AestheticSystem::user().textScale; }))
{
}

void WindowCollapseController::setCollapsed(bool collapsed)
{
    auto window = window_.lock();
    if (!window)
        return;
    if (collapsed)
        collapse(*window);
    else
        expand(*window);
}

void WindowCollapseController::collapse(platform::Window& window)
{
    const bool wasCollapsed = isCollapsed_;
    isCollapsed_ = true;
    const double scale = TextScaleStep::snapped(textScaleProvider_());
    double width = std::round(compactSize_.width * std::max(scale, 1.0));
    const double height = std::round(scale >= 1 ? compactSize_.height * scale : compactSize_.height);
    if (!wasCollapsed)
        width = std::min(width, window.frame().size.width);
    WindowChromeCollapse::performCollapse(window, {width, height}, state_, true);
}

void WindowCollapseController::expand(platform::Window& window)
{
    isCollapsed_ = false;
    if (!state_) {
        WindowChromeCollapse::applyContentResize(window, fallbackExpandedSize_);
        return;
    }
    const auto state = *std::exchange(state_, std::nullopt);
    const platform::SizeLimits saved{state.minSize, state.maxSize, state.contentMinSize, state.contentMaxSize};
    window.setSizeLimits(saved);
    const auto current = window.frame();
    const auto visible = WindowChromeCollapse::visibleFrame(window, current);
    const auto target = WindowChromeCollapse::expandedFrame(state.expandedFrame, state.initialCompactFrame, current, visible);
    WindowChromeCollapse::applyFrame(window, target, visible, true, true);
    window.setSizeLimits(saved);
}

} // namespace nuvlo
