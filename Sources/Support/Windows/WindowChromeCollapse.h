// The geometry of collapsing a web window to a compact one and expanding it back: which corner
// stays put, how frames stay on the usable screen area, and where a compact window that was moved
// expands to. Screen coordinates, y upwards. Main thread only.
#pragma once

#include <map>
#include <optional>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

struct WindowChromeCollapse {
    // What is remembered while a window is collapsed.
    struct State {
        platform::Rect expandedFrame;
        platform::Size minSize;
        platform::Size maxSize;
        platform::Size contentMinSize;
        platform::Size contentMaxSize;
        platform::Rect initialCompactFrame;
        bool operator==(const State&) const = default;
    };

    enum class Anchor { topLeft, topRight, bottomLeft, bottomRight };

    // The target frames of expand animations still running, by window.
    static std::map<const platform::Window*, platform::Rect>& inFlightExpandFrames();

    // The usable area for `frame`: the window's screen when it holds the frame's centre, else the
    // screen that overlaps the frame most, else the main screen, else the frame itself.
    static platform::Rect visibleFrame(const platform::Window& window, const platform::Rect& frame);
    // The size capped at the bounds', then moved inside them.
    static platform::Rect clamp(const platform::Rect& frame, const platform::Rect& bounds);
    // Each of x, y, width and height within one point.
    static bool approximatelyEqual(const platform::Rect& a, const platform::Rect& b);

    // Shrinks the window to its compact frame, keeping its top edge and its nearer side edge, and
    // fixes its size there. A running expand stops; an empty state is filled, a set one kept.
    static void performCollapse(platform::Window& window, platform::Size preferredCompactSize,
                                std::optional<State>& state, bool animated);
    // Where a compact window expands to: the saved frame when it was not moved, else the saved
    // size grown from the corner nearest the compact window's position that fits.
    static platform::Rect expandedFrame(const platform::Rect& savedFrame, const platform::Rect& initialCompactFrame,
                                        const platform::Rect& currentCompactFrame, const platform::Rect& visibleFrame);
    // Relaxes the size limits so `frame` fits, and moves the window there (clamped); an animation
    // that does not block is recorded in flight until it completes.
    static void applyFrame(platform::Window& window, const platform::Rect& frame, const platform::Rect& visibleFrame,
                           bool animatesWithoutBlocking, bool animated);
    // Page-driven resizes keeping the top-left corner: the first only grows, the second may shrink.
    static void applyContentResize(platform::Window& window, platform::Size requestedSize);
    static void applyLayoutResize(platform::Window& window, platform::Size requestedSize);
};

} // namespace nuvlo
