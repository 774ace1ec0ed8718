#include "App/AgentTaskResult/AgentTaskResultWindowChrome.h"

#include <algorithm>

#include "Platform/PlatformEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Platform/Window.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowChromeCollapse.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowFillController.h"

namespace nuvlo {

std::shared_ptr<platform::Window> AgentTaskResultWindowChrome::makeWindow(const platform::Rect& frame,
                                                                          platform::Size minimumSize, bool limitsContent)
{
    auto window = CustomBorderlessWindow::make(*platform::environment().windows, frame);
    window->setTitle("Tesmar (Agent)");
    window->setTraits(floatingPageWindowTraits(window->traits()));
    window->setLevel(platform::WindowLevel::floating);
    if (!BlueprintRevealVisibilityReporter::installedReporter(*window))
        BlueprintRevealVisibilityReporter::attach(window);
    auto limits = window->sizeLimits();
    limits.minSize = minimumSize;
    if (limitsContent)
        limits.contentMinSize = minimumSize;
    window->setSizeLimits(limits);
    return window;
}

namespace {

// A page's minimum width that is not above 0 or is wider than the screen's visible frame is ignored.
void resultWindowMinimumWidth(platform::Window& window, const std::optional<double>& minimumWidth)
{
    const auto visible = WindowChromeCollapse::visibleFrame(window, window.frame());
    if (!minimumWidth || !PageGivenSize::lengthWithin(*minimumWidth, visible.size.width))
        return;
    auto limits = window.sizeLimits();
    limits.minSize = {*minimumWidth, AgentTaskResultWindowChrome::minimumHeight};
    limits.contentMinSize = limits.minSize;
    window.setSizeLimits(limits);
}

void resultWindowExpand(platform::Window& window, WindowCollapseController& collapse, platform::Size requested)
{
    collapse.markCollapsed(false);
    auto& state = collapse.state();
    if (!state) {
        WindowChromeCollapse::applyContentResize(window, requested);
        return;
    }
    const auto saved = *state;
    platform::SizeLimits limits{saved.minSize, saved.maxSize, saved.contentMinSize, saved.contentMaxSize};
    window.setSizeLimits(limits);
    const auto current = window.frame();
    const auto visible = WindowChromeCollapse::visibleFrame(window, current);
    const platform::Size size{std::min(visible.size.width, std::max(current.size.width, requested.width)),
                              std::min(visible.size.height, std::max(current.size.height, requested.height))};
    // The left and top edges stay.
    const platform::Rect target{{current.minX(), current.maxY() - size.height}, size};
    WindowChromeCollapse::applyFrame(window, target, visible, true, true);
    window.setSizeLimits(limits);
    state.reset();
}

} // namespace

void AgentTaskResultWindowChrome::resize(platform::Window& window, WindowCollapseController* collapse,
                                         const AgentTaskResultResizeRequest& request)
{
    switch (request.intent) {
    case AgentTaskResultResizeIntent::content:
        resultWindowMinimumWidth(window, request.minimumWidth);
        WindowChromeCollapse::applyContentResize(window, request.size);
        break;
    case AgentTaskResultResizeIntent::layout:
        resultWindowMinimumWidth(window, request.minimumWidth);
        WindowChromeCollapse::applyLayoutResize(window, request.size);
        break;
    case AgentTaskResultResizeIntent::collapsed: {
        if (!collapse)
            return;
        const bool wasCollapsed = collapse->isCollapsed();
        collapse->markCollapsed(true);
        const double width = wasCollapsed ? request.size.width : std::min(request.size.width, window.frame().size.width);
        WindowChromeCollapse::performCollapse(window, {width, request.size.height}, collapse->state(), true);
        break;
    }
    case AgentTaskResultResizeIntent::expanded:
        if (collapse)
            resultWindowExpand(window, *collapse, request.size);
        break;
    }
}

void AgentTaskResultWindowChrome::doubleClick(WindowCollapseController* collapse, WindowFillController* fill)
{
    if (fill)
        fill->performTitleAreaDoubleClick(collapse && collapse->isCollapsed(), *platform::environment().userDefaults->standard());
}

} // namespace nuvlo
