// Sizes and lengths a page asks its window for, checked before any frame takes them: finite, no
// smaller than the window's minimum and no larger than its screen's visible frame can hold, so a
// frame made from them lies on a screen. Screen coordinates, y upwards. Main thread only.
#pragma once

#include <limits>
#include <optional>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo::PageGivenSize {

// No bound: where there is no screen to hold a frame.
inline constexpr platform::Size unbounded{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

// The visible frame of the window's screen, else of the main screen; none without any screen.
std::optional<platform::Rect> visibleFrameFor(const platform::Window& window);
// The largest size a window `inset` larger on each side can have on `visible`; unbounded without it.
platform::Size largestWithin(const std::optional<platform::Rect>& visible, double inset = 0);

// `requested` when both sides are finite and within [minimum, maximum]; none otherwise.
std::optional<platform::Size> within(platform::Size requested, platform::Size minimum, platform::Size maximum);
// `requested` with each side held to [minimum, maximum], the maximum winning where the two cross
// (an infinite side too); none when a side is NaN.
std::optional<platform::Size> boundedTo(platform::Size requested, platform::Size minimum, platform::Size maximum);
// A length along one side (a header's height): finite, above 0 and at most `available`, its window's.
std::optional<double> lengthWithin(double length, double available);

} // namespace nuvlo::PageGivenSize
