#include "Support/Windows/WindowChromeCollapse.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/TextScaleStep.h"

namespace nuvlo {

using platform::Rect;
using platform::Size;

namespace {

bool liesInside(const Rect& frame, const Rect& bounds)
{
    return frame.minX() >= bounds.minX() && frame.maxX() <= bounds.maxX() && frame.minY() >= bounds.minY() &&
           frame.maxY() <= bounds.maxY();
}

Size cappedAt(Size size, Size cap) { return {std::min(size.width, cap.width), std::min(size.height, cap.height)}; }

Size atLeast(Size size, Size floor) { return {std::max(size.width, floor.width), std::max(size.height, floor.height)}; }

Rect cornerCandidate(WindowChromeCollapse::Anchor anchor, const Rect& compact, Size size)
{
    using Anchor = WindowChromeCollapse::Anchor;
    const bool left = anchor == Anchor::topLeft || anchor == Anchor::bottomLeft;
    const bool top = anchor == Anchor::topLeft || anchor == Anchor::topRight;
    return {{left ? compact.minX() : compact.maxX() - size.width, top ? compact.maxY() - size.height : compact.minY()},
            size};
}

// Keeps the left and top edges; the limits let the new size be.
void resizeKeepingTopLeft(platform::Window& window, Size size, const Rect& visible)
{
    const Rect frame = window.frame();
    auto limits = window.sizeLimits();
    limits.minSize = cappedAt(limits.minSize, visible.size);
    limits.contentMinSize = cappedAt(limits.contentMinSize, visible.size);
    limits.maxSize = atLeast(limits.maxSize, size);
    window.setSizeLimits(limits);
    window.setFrame(WindowChromeCollapse::clamp({{frame.minX(), frame.maxY() - size.height}, size}, visible), true);
}

} // namespace

std::map<const platform::Window*, Rect>& WindowChromeCollapse::inFlightExpandFrames()
{
    static auto* const frames = new std::map<const platform::Window*, Rect>();
    return *frames;
}

Rect WindowChromeCollapse::visibleFrame(const platform::Window& window, const Rect& frame)
{
    if (const auto screen = window.screen(); screen && screen->visibleFrame.contains(frame.center()))
        return screen->visibleFrame;
    const auto& windows = *platform::environment().windows;
    std::optional<Rect> best;
    double bestArea = 0;
    for (const auto& screen : windows.screens()) {
        const double area = screen.visibleFrame.intersection(frame).area();
        if (area > bestArea) {
            best = screen.visibleFrame;
            bestArea = area;
        }
    }
    if (best)
        return *best;
    const auto main = windows.mainScreen();
    return main ? main->visibleFrame : frame;
}

Rect WindowChromeCollapse::clamp(const Rect& frame, const Rect& bounds)
{
    const Size size = cappedAt(frame.size, bounds.size);
    const double x = std::min(std::max(frame.minX(), bounds.minX()), bounds.maxX() - size.width);
    const double y = std::min(std::max(frame.minY(), bounds.minY()), bounds.maxY() - size.height);
    return {{x, y}, size};
}

bool WindowChromeCollapse::approximatelyEqual(const Rect& a, const Rect& b)
{
    return std::abs(a.minX() - b.minX()) <= 1 && std::abs(a.minY() - b.minY()) <= 1 &&
           std::abs(a.size.width - b.size.width) <= 1 && std::abs(a.size.height - b.size.height) <= 1;
}

void WindowChromeCollapse::performCollapse(platform::Window& window, Size preferred, std::optional<State>& state,
                                           bool animated)
{
    const Rect frame = window.frame();
    const Rect visible = visibleFrame(window, frame);
    const double scale = std::max(TextScaleStep::snapped(AestheticSystem::user().textScale), 1.0);
    const Size compact{std::round(std::min({visible.size.width, std::max(preferred.width, 1.0), 400 * scale})),
                       std::min(visible.size.height, std::max(preferred.height, 1.0))};
    const bool keepsLeft = frame.minX() - visible.minX() <= visible.maxX() - frame.maxX();
    const Rect compactFrame = clamp(
        {{keepsLeft ? frame.minX() : frame.maxX() - compact.width, frame.maxY() - compact.height}, compact}, visible);

    auto& inFlight = inFlightExpandFrames();
    std::optional<Rect> expanding;
    if (auto entry = inFlight.extract(&window)) {
        expanding = entry.mapped();
        window.stopFrameAnimation();
    }
    if (!state) {
        const auto limits = window.sizeLimits();
        state = State{expanding.value_or(window.frame()), limits.minSize, limits.maxSize,
                      limits.contentMinSize, limits.contentMaxSize, compactFrame};
    }
    window.setSizeLimits({compact, compact, compact, compact});
    window.setFrame(compactFrame, animated);
}

Rect WindowChromeCollapse::expandedFrame(const Rect& saved, const Rect& initialCompact, const Rect& current,
                                         const Rect& visible)
{
    if (approximatelyEqual(current, initialCompact))
        return clamp(saved, visible);
    const Size size = cappedAt(saved.size, visible.size);
    const bool left = current.midX() <= visible.midX();
    const bool top = current.midY() >= visible.midY();
    const Anchor preferred = top ? (left ? Anchor::topLeft : Anchor::topRight)
                                 : (left ? Anchor::bottomLeft : Anchor::bottomRight);
    std::vector<Rect> candidates{cornerCandidate(preferred, current, size)};
    for (const Anchor anchor : {Anchor::topLeft, Anchor::topRight, Anchor::bottomLeft, Anchor::bottomRight})
        if (anchor != preferred)
            candidates.push_back(cornerCandidate(anchor, current, size));
    for (const auto& candidate : candidates)
        if (liesInside(candidate, visible))
            return candidate;
    const auto best = std::max_element(candidates.begin(), candidates.end(), [&visible](const Rect& a, const Rect& b) {
        return a.intersection(visible).area() < b.intersection(visible).area();
    });
    return clamp(*best, visible);
}

void WindowChromeCollapse::applyFrame(platform::Window& window, const Rect& frame, const Rect& visible,
                                      bool animatesWithoutBlocking, bool animated)
{
    auto limits = window.sizeLimits();
    limits.minSize = cappedAt(limits.minSize, visible.size);
    limits.contentMinSize = cappedAt(limits.contentMinSize, visible.size);
    limits.maxSize = atLeast(limits.maxSize, frame.size);
    window.setSizeLimits(limits);
    const Rect target = clamp(frame, visible);
    if (!animatesWithoutBlocking || !animated) {
        window.setFrame(target, animated);
        return;
    }
    inFlightExpandFrames()[&window] = target;
    window.animateFrame(target, window.animationResizeTime(target), [identity = &window, target] {
        auto& inFlight = inFlightExpandFrames();
        if (auto entry = inFlight.find(identity); entry != inFlight.end() && entry->second == target)
            inFlight.erase(entry);
    });
}

void WindowChromeCollapse::applyContentResize(platform::Window& window, Size requested)
{
    const Rect frame = window.frame();
    const Rect visible = visibleFrame(window, frame);
    const Size minimum = window.sizeLimits().minSize;
    const Size size{std::min(visible.size.width, std::max({requested.width, frame.size.width, minimum.width})),
                    std::min(visible.size.height, std::max({requested.height, frame.size.height, minimum.height}))};
    resizeKeepingTopLeft(window, size, visible);
}

void WindowChromeCollapse::applyLayoutResize(platform::Window& window, Size requested)
{
    const Rect frame = window.frame();
    const Rect visible = visibleFrame(window, frame);
    const Size minimum = window.sizeLimits().minSize;
    const Size size{std::min(visible.size.width, std::max(requested.width, minimum.width)),
                    std::min(visible.size.height, std::max(requested.height, minimum.height))};
    resizeKeepingTopLeft(window, size, visible);
}

} // namespace nuvlo
