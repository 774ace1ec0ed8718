#include "Support/Windows/WindowFillController.h"

#include <algorithm>
#include <cmath>

#include "Platform/PlatformEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Platform/Window.h"
#include "Support/Windows/WindowChromeCollapse.h"

namespace nuvlo {

using platform::Rect;

namespace {

// The visible frame of the window's screen, else of the main screen.
std::optional<Rect> screenArea(const platform::Window& window)
{
    if (auto screen = window.screen())
        return screen->visibleFrame;
    if (auto main = platform::environment().windows->mainScreen())
        return main->visibleFrame;
    return std::nullopt;
}

} // namespace

WindowFillController::WindowFillController(const std::shared_ptr<platform::Window>& window)
    : window_(window)
{
}

void WindowFillController::toggleFill()
{
    auto window = window_.lock();
    if (!window || *animating_)
        return;
    if (isFilled(window->frame(), filledFrame_) && restoreFrame_) {
        const auto screens = platform::environment().windows->screens();
        auto fallback = screenArea(*window);
        if (!fallback && !screens.empty())
            fallback = screens.front().visibleFrame;
        if (!fallback)
            return;
        std::vector<Rect> visibleFrames;
        for (const auto& screen : screens)
            visibleFrames.push_back(screen.visibleFrame);
        const Rect target = restoreTarget(*restoreFrame_, visibleFrames, *fallback);
        restoreFrame_.reset();
        filledFrame_.reset();
        animate(*window, target);
        return;
    }
    const auto visible = screenArea(*window);
    if (!visible)
        return;
    restoreFrame_ = window->frame();
    const auto limits = window->sizeLimits();
    const platform::Size size{std::min(visible->size.width, std::max(limits.minSize.width, limits.maxSize.width)),
                              std::min(visible->size.height, std::max(limits.minSize.height, limits.maxSize.height))};
    filledFrame_ = Rect{{visible->minX(), visible->maxY() - size.height}, size};
    animate(*window, *filledFrame_);
}

void WindowFillController::animate(platform::Window& window, const Rect& frame)
{
    *animating_ = true;
    window.animateFrame(frame, window.animationResizeTime(frame), [weak = std::weak_ptr(animating_)] {
        if (auto animating = weak.lock())
            *animating = false;
    });
}

void WindowFillController::performTitleAreaDoubleClick(bool windowIsCollapsed, const platform::UserDefaultsStore& defaults)
{
    auto window = window_.lock();
    if (!window || windowIsCollapsed)
        return;
    switch (systemDoubleClickAction(defaults)) {
    case DoubleClickAction::maximize:
        toggleFill();
        break;
    case DoubleClickAction::minimize:
        window->miniaturize();
        break;
    case DoubleClickAction::none:
        break;
    }
}

WindowFillController::DoubleClickAction WindowFillController::systemDoubleClickAction(
    const platform::UserDefaultsStore& defaults)
{
    const auto miniaturize = defaults.value("AppleMiniaturizeOnDoubleClick");
    return actionForSetting(defaults.string("AppleActionOnDoubleClick"),
                            miniaturize && miniaturize->is_bool() ? std::optional(miniaturize->get_bool()) : std::nullopt);
}

WindowFillController::DoubleClickAction WindowFillController::actionForSetting(
    const std::optional<std::string>& actionOnDoubleClick, std::optional<bool> miniaturizeOnDoubleClick)
{
    if (actionOnDoubleClick == "Maximize")
        return DoubleClickAction::maximize;
    if (actionOnDoubleClick == "Minimize")
        return DoubleClickAction::minimize;
    if (actionOnDoubleClick == "None")
        return DoubleClickAction::none;
    return miniaturizeOnDoubleClick.value_or(false) ? DoubleClickAction::minimize : DoubleClickAction::maximize;
}

bool WindowFillController::isFilled(const Rect& current, const std::optional<Rect>& filled)
{
    return filled && std::abs(current.minX() - filled->minX()) <= 2 && std::abs(current.minY() - filled->minY()) <= 2 &&
           std::abs(current.size.width - filled->size.width) <= 2 &&
           std::abs(current.size.height - filled->size.height) <= 2;
}

Rect WindowFillController::restoreTarget(const Rect& saved, const std::vector<Rect>& visibleFrames,
                                         const Rect& fallbackVisibleFrame)
{
    const bool onScreen = std::any_of(visibleFrames.begin(), visibleFrames.end(),
                                      [&saved](const Rect& visible) { return visible.contains(saved.center()); });
    return onScreen ? saved : WindowChromeCollapse::clamp(saved, fallbackVisibleFrame);
}

} // namespace nuvlo
