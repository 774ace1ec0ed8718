#include "Support/Windows/PageGivenSize.h"

#include <algorithm>
#include <cmath>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"

namespace nuvlo::PageGivenSize {

std::optional<platform::Rect> visibleFrameFor(const platform::Window& window)
{
    auto screen = window.screen();
    if (!screen)
        screen = platform::environment().windows->mainScreen();
    return screen ? std::optional(screen->visibleFrame) : std::nullopt;
}

platform::Size largestWithin(const std::optional<platform::Rect>& visible, double inset)
{
    if (!visible)
        return unbounded;
    return {visible->size.width - 2 * inset, visible->size.height - 2 * inset};
}

std::optional<platform::Size> within(platform::Size requested, platform::Size minimum, platform::Size maximum)
{
    const auto fits = [](double side, double lowest, double highest) {
        return std::isfinite(side) && side >= lowest && side <= highest;
    };
    if (!fits(requested.width, minimum.width, maximum.width) || !fits(requested.height, minimum.height, maximum.height))
        return std::nullopt;
    return requested;
}

std::optional<platform::Size> boundedTo(platform::Size requested, platform::Size minimum, platform::Size maximum)
{
    if (std::isnan(requested.width) || std::isnan(requested.height))
        return std::nullopt;
    return platform::Size{std::min(std::max(requested.width, minimum.width), maximum.width),
                          std::min(std::max(requested.height, minimum.height), maximum.height)};
}

std::optional<double> lengthWithin(double length, double available)
{
    if (!std::isfinite(length) || length <= 0 || length > available)
        return std::nullopt;
    return length;
}

} // namespace nuvlo::PageGivenSize
